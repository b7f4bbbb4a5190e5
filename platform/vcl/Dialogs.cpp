/*
 * Builds the program's own message dialogs as TMessageForm instances and runs them. BuildDialog
 * measures the word-wrapped text with the message font and lays out one button for each requested
 * kind, in enum order. It sizes the form around the text and the buttons, picks the default and
 * cancel buttons, and copies those choices into Info. RunDialog takes ownership of the form and
 * deletes it when it returns. It answers either through the installed hook, which receives Info,
 * or through ShowModal. Every public entry point builds the form with CreateMessageDialog and
 * answers it with RunDialog; MessageDlgPos and ApplicationMessageBox_ adjust the form in between.
 */
#include "vcl/Dialogs.h"
#include "vcl/StdButtons.h"

#include <algorithm>

namespace {
// Holds the hook installed by SetMessageDlgHook; while it is empty, RunDialog shows each dialog
// modally.
TMessageDlgHook gHook;

// Indexed by the TMsgDlgBtn value, so the entries must stay in enum order from mbYes to mbClose;
// kButtonResults below uses the same indexing.
const char16_t* const kButtonCaptions[] = {u"&Yes", u"&No", u"OK", u"Cancel", u"&Abort", u"&Retry", u"&Ignore",
                                           u"&All", u"N&o to All", u"Yes to &All", u"&Help", u"&Close"};
const TModalResult kButtonResults[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                       mrAll, mrNoToAll, mrYesToAll, mrHelp, mrClose};
// Indexed by TMsgDlgType; the empty mtCustom entry makes BuildDialog fall back to the application
// title.
const char16_t* const kCaptions[] = {u"Warning", u"Error", u"Information", u"Confirm", u""};

// Dialog form that draws its own message text inside TextRect; the buttons are ordinary child
// controls.
class TMessageForm : public TForm {
    DECLARE_CLASS(TMessageForm, TForm)
public:
    explicit TMessageForm(TComponent* AOwner) : TForm(AOwner) {}
    String Message;
    TRect TextRect;
    TMsgDlgInfo Info;

protected:
    void Paint() override {
        // The canvas takes the form's font so the text is drawn with the font that BuildDialog
        // measured; DT_NOPREFIX keeps an "&" in the message literal instead of underlining the
        // next letter.
        FCanvas->Font()->Assign(FFont.get());
        SetBkMode(FCanvas->Handle(), TRANSPARENT);
        TRect r = TextRect;
        DrawText(FCanvas->Handle(), Message.c_str(), int(Message.size()), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        inherited::Paint();
    }
};
IMPLEMENT_CLASS(TMessageForm)

TMessageForm* BuildDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int DefaultIndex) {
    // Application owns the form, but RunDialog's unique_ptr deletes it; if any step below throws,
    // the form is deleted here and the exception passes on.
    auto* f = new TMessageForm(Application);
    try {
        f->AfterConstruction();
        f->SetBorderStyle(bsDialog);
        f->SetPosition(poScreenCenter);
        if (Screen) f->SetFont(Screen->MessageFont());
        String caption = kCaptions[DlgType];
        if (caption.empty() && Application) caption = Application->Title();
        f->SetCaption(caption);
        f->Message = Msg;

        // Measures the text on a screen DC at a fixed width of 400 pixels; DT_CALCRECT only
        // computes the bounds and grows the bottom to fit the wrapped lines. The old font is
        // selected back before the DC is released.
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, f->Font()->Handle());
        TRect text(0, 0, 400, 0);
        DrawText(dc, Msg.c_str(), int(Msg.size()), &text, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);

        // Worked sizes for two buttons: buttonsW = 2*75 + 8 = 158. With text 400 wide, cw = 400 +
        // 24 = 424. ch = 12 + text height + 16 + 25 + 12.
        constexpr int margin = 12, bw = 75, bh = 25, gap = 8;
        std::vector<int> kinds;
        // Walking the enum rather than the set fixes the left-to-right order, so Yes always comes
        // before No and OK.
        for (int b = mbYes; b <= mbClose; ++b)
            if (Buttons.Contains(TMsgDlgBtn(b))) kinds.push_back(b);
        int buttonsW = int(kinds.size()) * bw + std::max(0, int(kinds.size()) - 1) * gap;
        int cw = std::max(text.Width(), buttonsW) + 2 * margin;
        int ch = margin + text.Height() + 16 + bh + margin;
        f->SetClientWidth(cw);
        f->SetClientHeight(ch);
        f->TextRect = Bounds(margin, margin, text.Width(), text.Height());

        // Default: the first of OK and Yes (or the caller's); cancel: Cancel, else No, else OK.
        int def = DefaultIndex;
        // Because mbYes precedes mbOK, Yes wins when both are present. For mbAbortRetryIgnore
        // neither exists, so the first button, Abort, becomes the default.
        if (def < 0)
            for (int k : kinds)
                if (k == mbOK || k == mbYes) {
                    def = k;
                    break;
                }
        if (def < 0 && !kinds.empty()) def = kinds[0];
        // With {mbAbort, mbRetry, mbIgnore} nothing matches, so cancel stays -1 and no button
        // answers Escape.
        int cancel = -1;
        for (int want : {int(mbCancel), int(mbNo), int(mbOK)})
            if (cancel < 0 && std::find(kinds.begin(), kinds.end(), want) != kinds.end()) cancel = want;

        // Centres the button row; when the text is wider than the row, the buttons sit in the
        // middle under it.
        int x = (cw - buttonsW) / 2;
        TButton* defCtl = nullptr;
        for (int k : kinds) {
            // Clicks answer the dialog; Enter reaches the default button and Escape the cancel one.
            auto* b = new TButton(f);
            // Names each button "Button" plus its enum number, for example "Button2" for OK.
            b->SetName(u"Button" + IntToStr(Integer(k)));
            b->SetCaption(kButtonCaptions[k]);
            b->SetModalResult(kButtonResults[k]);
            b->SetDefault(k == def);
            b->SetCancel(k == cancel);
            b->SetBounds(x, margin + text.Height() + 16, bw, bh);
            b->SetParent(f);
            if (k == def) defCtl = b;
            x += bw + gap;
        }
        if (defCtl) f->SetActiveControl(defCtl);
        f->Info.Dialog = f;
        f->Info.DlgType = DlgType;
        f->Info.Caption = caption;
        f->Info.Text = Msg;
        f->Info.Buttons = Buttons;
        // A dialog without a cancel button still reports mrCancel as its CancelResult.
        f->Info.DefaultResult = def >= 0 ? kButtonResults[def] : mrNone;
        f->Info.CancelResult = cancel >= 0 ? kButtonResults[cancel] : mrCancel;
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

int RunDialog(TMessageForm* F) {
    // Takes ownership at once, so the form is deleted when RunDialog returns, including when the
    // hook or ShowModal throws.
    std::unique_ptr<TMessageForm> keep(F);
    // With a hook the form is built but never shown; Info.Dialog points at it only for the
    // duration of the hook call.
    if (gHook) return gHook(F->Info);
    return F->ShowModal();
}
} // namespace

void SetMessageDlgHook(TMessageDlgHook Hook) { gHook = std::move(Hook); }

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    return BuildDialog(Msg, DlgType, Buttons, -1);
}

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) {
    // A default button that is not among Buttons is ignored, and BuildDialog chooses the default
    // itself.
    return BuildDialog(Msg, DlgType, Buttons, Buttons.Contains(DefaultButton) ? int(DefaultButton) : -1);
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt HelpCtx) {
    // HelpCtx is passed through but unused; -1 for both coordinates keeps the form centred on the
    // screen.
    return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt, TMsgDlgBtn DefaultButton) {
    // The help context is ignored; this overload always opens at the screen centre.
    return RunDialog(static_cast<TMessageForm*>(CreateMessageDialog(Msg, DlgType, Buttons, DefaultButton)));
}

int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, NativeInt, int X, int Y) {
    auto* f = static_cast<TMessageForm*>(CreateMessageDialog(Msg, DlgType, Buttons));
    // Each coordinate of 0 or more switches the form to poDesigned and sets that edge; a negative
    // value leaves that edge as built.
    if (X >= 0) {
        f->SetPosition(poDesigned);
        f->SetLeft(X);
    }
    if (Y >= 0) {
        f->SetPosition(poDesigned);
        f->SetTop(Y);
    }
    return RunDialog(f);
}

// mtCustom has an empty caption, so the dialog shows the application title.
void ShowMessage(const String& Msg) { MessageDlgPos(Msg, mtCustom, {mbOK}, 0, -1, -1); }

void ShowMessagePos(const String& Msg, int X, int Y) { MessageDlgPos(Msg, mtCustom, {mbOK}, 0, X, Y); }

int ApplicationMessageBox_(const String& Text, const String& Caption, int Flags) {
    static const TMsgDlgButtons sets[] = {{mbOK}, {mbOK, mbCancel}, {mbAbort, mbRetry, mbIgnore},
                                          {mbYes, mbNo, mbCancel}, {mbYes, mbNo}, {mbRetry, mbCancel}};
    // The low nibble selects the button set; values from 6 upward fall back to OK alone. For
    // example, MB_YESNO | MB_ICONQUESTION gives kind 4, which is {mbYes, mbNo}, with type
    // mtConfirmation.
    int kind = Flags & 0xF;
    TMsgDlgButtons buttons = kind < 6 ? sets[kind] : TMsgDlgButtons{mbOK};
    TMsgDlgType type = mtCustom;
    switch (Flags & 0xF0) {
    // Icon bits other than these four leave the type mtCustom.
    case MB_ICONSTOP: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    default: break;
    }
    auto* f = static_cast<TMessageForm*>(CreateMessageDialog(Text, type, buttons));
    // The caller's caption replaces the built one on both the form and Info, so a hook sees the
    // same caption the user would.
    f->SetCaption(Caption);
    f->Info.Caption = Caption;
    // The answers share their numbers with the modal results (IDOK = mrOk ... IDNO = mrNo).
    return RunDialog(f);
}
