/*
 * Implements push buttons, check boxes, radio buttons, group boxes, labels, static text and scroll
 * bars, most as subclasses of the system button, static and scroll bar window classes picked in
 * CreateParams. Each Dispatch handles the reflected notifications (CN_COMMAND, CN_NOTIFY,
 * CN_CTLCOLOR*, CN_HSCROLL/CN_VSCROLL) and dialog keys or accelerators, then hands every other
 * message to the inherited handler. Setters that change a creation style call RecreateWnd, so
 * CreateParams and CreateWnd must reapply all kept state, such as check state, note and shield, to
 * each new window. Background brushes come from one shared per-colour cache, while labels and
 * group boxes paint themselves.
 */
#include "vcl/StdButtons.h"

#include "vcl/Graphics.h"
#include "vcl/Themes.h"
#include "vcl/TypInfo.h"
#include "win/CommCtrl.h"

#include <algorithm>

namespace {

// One brush per colour, shared by every control that answers WM_CTLCOLOR* for its children
// or itself; freed at exit.
HBRUSH BrushFor(TColor Color) {
    static std::vector<std::pair<TColorRef, HBRUSH>> cache;
    // Declared after cache, so it is destroyed before cache and can still walk it to delete every
    // brush.
    static struct TFree {
        ~TFree() {
            for (auto& e : cache) DeleteObject(e.second);
        }
    } freeAtExit;
    // The key is the resolved RGB, so a system colour such as clBtnFace and the same plain RGB
    // value share one entry. A caller must never delete the returned brush, because the cache
    // still holds it.
    TColorRef rgb = ColorToRGB(Color);
    for (auto& e : cache)
        if (e.first == rgb) return e.second;
    HBRUSH b = CreateSolidBrush(rgb);
    cache.emplace_back(rgb, b);
    return b;
}

// For reflected WM_COMMAND the high word of WParam is the notification code, such as BN_CLICKED.
WORD NotifyCode(const TMessage& M) { return HIWORD(M.WParam); }

// Measured on the screen so that layout needs no window of the control's own.
int FontHeight(TFont* Font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font->Handle());
    SIZE sz{};
    // Only sz.cy is used: the height of one line in this font.
    GetTextExtentPoint32(dc, u"0", 1, &sz);
    // The previous font is selected back before the screen DC is released, so Font's handle is not
    // left inside it.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return sz.cy;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TButtonControl
PUBLISHED(TButtonControl) {
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(false);
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
    b.property(u"WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).defaultValue(false);
    // Matches the constructor's SetTabStop(true).
    b.redeclare(u"TabStop").defaultValue(true);
}

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    // The window class tracks the mouse itself and reports the click: no capture or click from
    // the generic mouse handling.
    FControlStyle = {csSetCaption, csDoubleClicks};
    // Matches the ParentColor default of false published above, so a button starts with its own
    // button-face colour.
    FParentColor = false;
    FColor = clBtnFace;
    SetTabStop(true);
}

void TButtonControl::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    // BS_MULTILINE is a creation style, so it takes effect only on a new window.
    RecreateWnd();
}

void TButtonControl::CreateParams(TCreateParams& Params) {
    EnsureSystemClasses();
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_BUTTON);
    // The base push, check or radio type is added afterwards by each subclass's CreateParams.
    if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TButtonControl::CNCtlColor(TMessage& M) {
    // WParam is the DC the button is about to paint with. The text and background colours set on
    // it, and the brush returned in Result, give the button its Font and Color.
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    M.Result = reinterpret_cast<LRESULT>(BrushFor(Color()));
}

void TButtonControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORSTATIC: CNCtlColor(M); return;
    case WM_ERASEBKGND: M.Result = 1; return; // the class paints every pixel
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TCustomButton
IMPLEMENT_CLASS(TCustomButton)
PUBLISHED(TButton) {
    b.property(u"Cancel", &TCustomButton::Cancel, &TCustomButton::SetCancel).defaultValue(false);
    b.property(u"Caption", &TButton::CaptionProp, &TButton::SetCaptionProp);
    b.property(u"CommandLinkHint", &TCustomButton::CommandLinkHint, &TCustomButton::SetCommandLinkHint);
    b.property(u"Default", &TCustomButton::Default, &TCustomButton::SetDefault).defaultValue(false);
    b.property(u"ElevationRequired", &TCustomButton::ElevationRequired, &TCustomButton::SetElevationRequired)
        .defaultValue(false);
    b.property(u"ModalResult", &TCustomButton::ModalResult, &TCustomButton::SetModalResult).defaultValue(0);
    b.property(u"Style", &TCustomButton::Style, &TCustomButton::SetStyle).defaultValue(bsPushButton);
    b.property(u"OnDropDownClick", &TCustomButton::OnDropDownClick);
}

TCustomButton::TCustomButton(TComponent* AOwner) : TButtonControl(AOwner) {
    // The default size of a new button is 75 by 25.
    SetBounds(0, 0, 75, 25);
}

// The window type of a button of Style, in its default or plain form.
static DWORD ButtonType(TButtonStyle Style, bool ADefault) {
    // Picks the default or plain variant of the type. For example, bsSplitButton with ADefault
    // true gives BS_DEFSPLITBUTTON, and bsPushButton or any other style falls back to a push
    // button.
    switch (Style) {
    case bsCommandLink: return ADefault ? BS_DEFCOMMANDLINK : BS_COMMANDLINK;
    case bsSplitButton: return ADefault ? BS_DEFSPLITBUTTON : BS_SPLITBUTTON;
    default: return ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    }
}

void TCustomButton::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    Params.Style |= ButtonType(FStyle, FDefault);
}

void TCustomButton::CreateWnd() {
    inherited::CreateWnd();
    // A new window starts out active only if it is the default button, because nothing is known
    // yet about focus.
    FActive = FDefault;
    // An empty hint is not sent to a new window.
    if (!FCommandLinkHint.empty()) SendMessage(Handle(), BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(FCommandLinkHint.c_str()));
    if (FElevationRequired) SendMessage(Handle(), BCM_SETSHIELD, 0, TRUE);
}

void TCustomButton::Click() {
    // FModalResult, even 0, is passed to the parent form on every click, before the inherited
    // click handling.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    inherited::Click();
}

void TCustomButton::SetButtonStyle(bool ADefault) {
    if (!HandleAllocated()) return;
    DWORD style = ButtonType(FStyle, ADefault);
    // Only the type bits are compared, so BM_SETSTYLE (which redraws, because of TRUE) is sent
    // only on a real change, such as from BS_PUSHBUTTON to BS_DEFPUSHBUTTON.
    if ((GetWindowLong(Handle(), GWL_STYLE) & BS_TYPEMASK) != style)
        SendMessage(Handle(), BM_SETSTYLE, style, TRUE);
}

void TCustomButton::SetDefault(bool Value) {
    if (FDefault == Value) return;
    FDefault = Value;
    // Without a window only FDefault changes, and CreateWnd copies it into FActive later.
    if (HandleAllocated()) {
        TCustomForm* form = GetParentForm(this);
        TWinControl* focused = form ? form->ActiveControl() : nullptr;
        // The focused button keeps Enter; otherwise the default one takes it.
        if (!dynamic_cast<TCustomButton*>(focused) || focused == this) {
            FActive = Value;
            SetButtonStyle(Value);
        }
    }
}

void TCustomButton::SetStyle(TButtonStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    // The button type is part of the creation style, so changing Style builds a new window.
    RecreateWnd();
}

void TCustomButton::SetCommandLinkHint(const String& Value) {
    FCommandLinkHint = Value;
    // Only a command link's window keeps a note; the others get it when they become one.
    if (HandleAllocated()) SendMessage(Handle(), BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(FCommandLinkHint.c_str()));
}

void TCustomButton::SetElevationRequired(bool Value) {
    FElevationRequired = Value;
    if (HandleAllocated()) SendMessage(Handle(), BCM_SETSHIELD, 0, Value);
}

void TCustomButton::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_COMMAND:
        // Every CN_COMMAND stops here, and only BN_CLICKED clicks.
        if (NotifyCode(M) == BN_CLICKED) Click();
        return;
    case CN_NOTIFY:
        // LParam points to the NMHDR. BCN_DROPDOWN arrives when the arrow part of a split button
        // is pressed.
        if (reinterpret_cast<NMHDR*>(M.LParam)->code == BCN_DROPDOWN) {
            if (OnDropDownClick) OnDropDownClick(this);
            M.Result = 0;
            return;
        }
        break;
    case CM_DIALOGKEY: {
        Word key = Word(M.WParam);
        // Enter clicks only the active button, that is the focused one or otherwise the default
        // one, and Escape clicks a Cancel button; either needs CanFocus. Result 1 marks the key as
        // used.
        if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && CanFocus()) {
            Click();
            M.Result = 1;
            return;
        }
        break;
    }
    case CM_DIALOGCHAR:
        // A keystroke matching the caption's accelerator clicks the button, much as Enter does.
        if (IsAccel(Word(M.WParam), Caption()) && CanFocus()) {
            Click();
            M.Result = 1;
            return;
        }
        break;
    case CM_FOCUSCHANGED: {
        auto* sender = reinterpret_cast<TWinControl*>(M.LParam);
        // When focus lands on any button, only that button becomes active. When it lands
        // elsewhere, each button falls back to its Default flag. For example, with OK as default
        // and Cancel focused, OK is plain and Cancel is default-styled; moving focus to an edit
        // makes OK default again.
        if (dynamic_cast<TCustomButton*>(sender)) FActive = sender == this;
        else FActive = FDefault;
        SetButtonStyle(FActive);
        // Break rather than return, so the inherited handler also sees the focus change.
        break;
    }
    default: break;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TCustomCheckBox
IMPLEMENT_CLASS(TCustomCheckBox)
PUBLISHED(TCheckBox) {
    b.property(u"Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).defaultValue(taRightJustify);
    b.property(u"AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).defaultValue(false);
    b.property(u"Caption", &TCustomCheckBox::CaptionProp, &TCustomCheckBox::SetCaptionProp);
    b.property(u"Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetCheckedProp).defaultValue(false);
    b.property(u"State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).defaultValue(cbUnchecked);
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    // The default size of a new check box is 97 by 17.
    SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // The control decides the next state itself (AllowGrayed), so the window must not.
    Params.Style |= BS_3STATE;
    // BS_LEFTTEXT puts the caption to the left of the box.
    if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
    inherited::CreateWnd();
    // The state's enum value is sent as the check state, so cbUnchecked, cbChecked and cbGrayed
    // must line up with the window's unchecked, checked and indeterminate values.
    SendMessage(Handle(), BM_SETCHECK, WPARAM(FState), 0);
}

void TCustomCheckBox::Toggle() {
    // With AllowGrayed a click cycles unchecked, grayed, checked, unchecked. Without it, only
    // checked and unchecked alternate.
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, WPARAM(FState), 0);
    // Click fires only for a real change, and not while the control is loading or being read, nor
    // while FClicksDisabled is set, so values read from a stream raise no events.
    if (!FClicksDisabled && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

void TCustomCheckBox::Dispatch(TMessage& M) {
    if (M.Msg == CN_COMMAND) {
        // Each BN_CLICKED advances the state once through Toggle, and the window's own state is
        // then set from FState by SetState.
        if (NotifyCode(M) == BN_CLICKED) Toggle();
        return;
    }
    if (M.Msg == CM_DIALOGCHAR && IsAccel(Word(M.WParam), Caption()) && CanFocus()) {
        // Focus can be refused, so the box toggles only if it really got focus. The key counts as
        // used either way.
        SetFocus();
        if (Focused()) Toggle();
        M.Result = 1;
        return;
    }
    inherited::Dispatch(M);
}


// ---------------------------------------------------------------------------------------------
// TRadioButton
PUBLISHED(TRadioButton) {
    b.property(u"Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).defaultValue(taRightJustify);
    b.property(u"Caption", &TRadioButton::CaptionProp, &TRadioButton::SetCaptionProp);
    b.property(u"Checked", &TRadioButton::Checked, &TRadioButton::SetCheckedProp).defaultValue(false);
    // Matches the constructor's SetTabStop(false).
    b.redeclare(u"TabStop").defaultValue(false);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 113, 17);
    SetTabStop(false);
}

void TRadioButton::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    Params.Style |= BS_RADIOBUTTON;
    if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
    inherited::CreateWnd();
    SendMessage(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // Only a checked radio button is a tab stop, so Tab enters the group at the checked one.
    SetTabStop(Value);
    if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    // Unchecking touches no siblings and fires no click.
    if (!Value) return;
    // The radio buttons sharing a parent form one group.
    if (TWinControl* p = Parent()) {
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* r = dynamic_cast<TRadioButton*>(p->Controls(i)); r && r != this) r->SetChecked(false);
    }
    if (!FClicksDisabled && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

void TRadioButton::Dispatch(TMessage& M) {
    if (M.Msg == CN_COMMAND) {
        switch (NotifyCode(M)) {
        // A click always checks the button, and never unchecks it; siblings are unchecked inside
        // SetChecked.
        case BN_CLICKED: SetChecked(true); break;
        case BN_DOUBLECLICKED: DblClick(); break;
        default: break;
        }
        return;
    }
    if (M.Msg == CM_DIALOGCHAR && IsAccel(Word(M.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // As with the check box, the button is checked only if focus really arrived.
        if (Focused()) SetChecked(true);
        M.Result = 1;
        return;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TCustomGroupBox
IMPLEMENT_CLASS(TCustomGroupBox)
PUBLISHED(TGroupBox) {
    b.property(u"Caption", &TCustomGroupBox::CaptionProp, &TCustomGroupBox::SetCaptionProp);
    b.property(u"Color", &TCustomGroupBox::ColorProp, &TCustomGroupBox::SetColorProp).defaultValue(clBtnFace).typeName(u"TColor");
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(true);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    // csAcceptsControls makes the group box a container that other controls can be placed on.
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                     csReplicatable, csParentBackground};
    FColor = clBtnFace;
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // Clearing the class redraw flags means a resize does not force a repaint of the whole box.
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    inherited::AdjustClientRect(Rect);
    // Children sit below the caption line and 2 pixels inside the frame. For example, an inherited
    // rect of 0,0,185,105 with a 16-pixel font becomes 2,18,183,103.
    Rect.Top += FontHeight(Font());
    Rect.Inflate(-2, -2);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    TRect r = ClientRect();
    c->FillRect(r);
    int h = c->TextHeight(u"0");
    // The frame's top edge is at half the text height, so the etched line runs through the middle
    // of the caption.
    TRect frame(0, h / 2, r.Right, r.Bottom);
    HDC dc = c->Handle();
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    String text = Caption();
    if (text.empty()) return;
    TRect tr(8, 0, 8, h);
    // tr starts with zero width at x 8, and DT_CALCRECT widens it to the caption's measured size
    // without drawing.
    DrawText(dc, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_CALCRECT);
    // The brush set earlier is used to blank 2 extra pixels on each side, erasing the frame line
    // behind the caption; the rect then shrinks back for the text.
    tr.Inflate(2, 0);
    c->FillRect(tr);
    tr.Inflate(-2, 0);
    SetBkMode(dc, TRANSPARENT);
    // A disabled box draws its caption in the system gray-text colour.
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    DrawText(dc, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
}

void TCustomGroupBox::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        inherited::Dispatch(M);
        // The caption height feeds AdjustClientRect, so a new text or font moves the children's
        // area; children are realigned and the box repainted.
        Realign();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(Word(M.WParam), Caption()) && CanFocus()) {
            // An accelerator on the caption moves focus into the group through SelectFirst.
            SelectFirst();
            M.Result = 1;
            return;
        }
        break;
    case CN_CTLCOLORBTN:
    // Only a brush of the group's Color is returned here; no text or background colours are set on
    // the DC.
    case CN_CTLCOLORSTATIC: M.Result = reinterpret_cast<LRESULT>(BrushFor(Color())); return;
    default: break;
    }
    inherited::Dispatch(M);
}


// ---------------------------------------------------------------------------------------------
// TCustomLabel
IMPLEMENT_CLASS(TCustomLabel)

// A label has no window for a style hook to watch, so it asks the active style itself.
static bool LabelStyled(const TControl* Label, TStyleElement Element) {
    // Style colours apply only when a custom style is active, the label opts into that element,
    // and the label is not being designed.
    return TStyleManager::IsCustomStyleActive() && Label->StyleElements().Contains(Element) &&
           !Label->ComponentState().Contains(csDesigning);
}
PUBLISHED(TLabel) {
    b.property(u"Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).defaultValue(taLeftJustify);
    b.property(u"AutoSize", &TCustomLabel::AutoSizeProp, &TCustomLabel::SetAutoSizeProp).defaultValue(true);
    b.property(u"Caption", &TCustomLabel::CaptionProp, &TCustomLabel::SetCaptionProp);
    b.property(u"Color", &TCustomLabel::ColorProp, &TCustomLabel::SetColorProp).defaultValue(clBtnFace).typeName(u"TColor");
    b.property(u"EllipsisPosition", &TCustomLabel::EllipsisPosition, &TCustomLabel::SetEllipsisPosition)
        .defaultValue(epNone);
    b.property(u"FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).defaultValue(tlTop);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(true);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
    b.property(u"ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).defaultValue(true);
    b.property(u"Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).defaultValue(false);
    b.property(u"WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).defaultValue(false);
}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // csOpaque states that the label covers its whole rectangle. SetTransparent removes the flag
    // again.
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csReplicatable);
    FColor = clBtnFace;
    SetBounds(0, 0, 65, 17);
    // FAutoSize is set directly, not through SetAutoSize, so construction does not measure the
    // text.
    FAutoSize = true;
}

UINT TCustomLabel::TextFlags() const {
    UINT f = DT_EXPANDTABS;
    switch (FAlignment) {
    case taLeftJustify: f |= DT_LEFT; break;
    case taRightJustify: f |= DT_RIGHT; break;
    case taCenter: f |= DT_CENTER; break;
    }
    // Without WordWrap the text is kept to one line.
    if (FWordWrap) f |= DT_WORDBREAK;
    else f |= DT_SINGLELINE;
    // With ShowAccelChar off, an "&" is drawn as it is rather than underlining the next character.
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    switch (FEllipsisPosition) {
    case epPathEllipsis: f |= DT_PATH_ELLIPSIS; break;
    case epEndEllipsis: f |= DT_END_ELLIPSIS; break;
    case epWordEllipsis: f |= DT_WORD_ELLIPSIS; break;
    default: break;
    }
    return f;
}

void TCustomLabel::DoDrawText(HDC DC, TRect& Rect, UINT Flags) {
    String text = const_cast<TCustomLabel*>(this)->Caption();
    // An empty line or a bare "&" still measures one line high.
    if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == u"&"))) text = u" ";
    // The label's font is selected into whatever DC is given, both the canvas and the screen DC
    // used to measure.
    SelectObject(DC, Font()->Handle());
    SetBkMode(DC, TRANSPARENT);
    if (LabelStyled(this, seFont)) {
        TStyleFont font = Enabled() ? sfTextLabelNormal : sfTextLabelDisabled;
        SetTextColor(DC, ColorToRGB(StyleServices()->GetStyleFontColor(font)));
    } else if (!Enabled()) {
        // The classic disabled look: the text embossed in highlight under shadow.
        TRect r = Rect;
        r.Offset(1, 1);
        SetTextColor(DC, ColorToRGB(clBtnHighlight));
        // When only measuring, the highlight pass is skipped, and the final DrawText does the
        // measuring.
        if (!(Flags & DT_CALCRECT)) DrawText(DC, text.c_str(), int(text.size()), &r, Flags);
        SetTextColor(DC, ColorToRGB(clBtnShadow));
    } else {
        SetTextColor(DC, ColorToRGB(Font()->Color()));
    }
    // With DT_CALCRECT, DrawText writes the measured size back into Rect and draws nothing, which
    // Paint and AdjustBounds both rely on.
    DrawText(DC, text.c_str(), int(text.size()), &Rect, Flags);
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!FTransparent) {
        // Under an active style with seClient, the fill comes from StyledControlColor rather than
        // Color.
        c->Brush()->SetColor(LabelStyled(this, seClient) ? StyledControlColor(Color()) : Color());
        c->FillRect(r);
    }
    c->Font()->Assign(Font());
    HDC dc = c->Handle();
    UINT flags = TextFlags();
    if (FLayout != tlTop) {
        TRect calc = r;
        DoDrawText(dc, calc, flags | DT_CALCRECT);
        int dy = r.Height() - calc.Height();
        // dy is the spare height. For example, a client height of 17 with 13-pixel text gives dy
        // 4: tlBottom moves the text down 4, tlCenter down 2.
        r.Top += FLayout == tlBottom ? dy : dy / 2;
    }
    DoDrawText(dc, r, flags);
}

void TCustomLabel::AdjustBounds() {
    // AdjustBounds does nothing while loading or reading; Loaded calls it once the whole stream
    // has been read.
    if (!FAutoSize || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
    HDC dc = GetDC(nullptr);
    // A single-line label is measured from zero width so the rect grows to the text; wrapped text
    // is measured against the current width.
    TRect r(0, 0, FWordWrap ? Width() : 0, 0);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    // Ellipsis flags are removed so that the measured size covers the full text, not a shortened
    // one.
    DoDrawText(dc, r, (TextFlags() & ~UINT(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int x = Left();
    // Right-aligned text keeps its right edge, centred text its middle.
    if (FAlignment == taRightJustify) x += Width() - r.Width();
    else if (FAlignment == taCenter) x += (Width() - r.Width()) / 2;
    // For example, with Left 100, Width 65 and a 45-pixel text, right alignment gives x 120,
    // keeping the right edge at 165, and centring gives x 110.
    SetBounds(x, Top(), r.Width(), r.Height());
}

void TCustomLabel::SetAutoSize(bool Value) {
    inherited::SetAutoSize(Value);
    AdjustBounds();
}

void TCustomLabel::Loaded() {
    inherited::Loaded();
    AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // Alignment only moves the text inside the current bounds, so a repaint is enough.
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (FShowAccelChar == Value) return;
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
    if (FEllipsisPosition == Value) return;
    FEllipsisPosition = Value;
    // Going back to epNone does not turn AutoSize on again; it stays off until set.
    FAutoSize = FAutoSize && Value == epNone; // an ellipsis needs a fixed width to cut at
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (FFocusControl == Value) return;
    // Free notifications make Notification clear FFocusControl when that control is destroyed, so
    // no pointer to a freed control is kept.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        inherited::Dispatch(M);
        // New text or font can change the measured size, so the bounds are refitted before the
        // repaint.
        AdjustBounds();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        // The label's accelerator moves focus to FocusControl, and only while the label is enabled
        // and shows accelerators.
        if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Word(M.WParam), Caption()) &&
            FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            M.Result = 1;
            return;
        }
        break;
    default: break;
    }
    inherited::Dispatch(M);
}


// ---------------------------------------------------------------------------------------------
// TCustomStaticText
IMPLEMENT_CLASS(TCustomStaticText)
PUBLISHED(TStaticText) {
    b.property(u"Alignment", &TCustomStaticText::Alignment, &TCustomStaticText::SetAlignment).defaultValue(taLeftJustify);
    b.property(u"BorderStyle", &TCustomStaticText::BorderStyle, &TCustomStaticText::SetBorderStyle).defaultValue(sbsNone);
    b.property(u"Caption", &TCustomStaticText::CaptionProp, &TCustomStaticText::SetCaptionProp);
    b.property(u"FocusControl", &TCustomStaticText::FocusControl, &TCustomStaticText::SetFocusControl);
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(true);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
    b.property(u"ShowAccelChar", &TCustomStaticText::ShowAccelChar, &TCustomStaticText::SetShowAccelChar).defaultValue(true);
    b.property(u"Transparent", &TCustomStaticText::Transparent, &TCustomStaticText::SetTransparent).defaultValue(true);
}

TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TWinControl(AOwner) {
    // Unlike a button, static text keeps csCaptureMouse and csClickEvents, so clicks come from the
    // generic mouse handling.
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
    FColor = clBtnFace;
    SetBounds(0, 0, 65, 17);
}

void TCustomStaticText::CreateParams(TCreateParams& Params) {
    EnsureSystemClasses();
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_STATIC);
    // SS_NOTIFY makes the static window report clicks, which are dropped in Dispatch below.
    Params.Style |= SS_NOTIFY;
    switch (FAlignment) {
    case taLeftJustify: Params.Style |= SS_LEFT; break;
    case taRightJustify: Params.Style |= SS_RIGHT; break;
    case taCenter: Params.Style |= SS_CENTER; break;
    }
    if (!FShowAccelChar) Params.Style |= SS_NOPREFIX;
    // sbsNone adds no border style.
    if (FBorderStyle == sbsSingle) Params.Style |= WS_BORDER;
    else if (FBorderStyle == sbsSunken) Params.Style |= SS_SUNKEN;
}

void TCustomStaticText::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // Alignment, border and accelerator display are all creation styles, so each of these setters
    // builds a new window.
    RecreateWnd();
}
void TCustomStaticText::SetBorderStyle(TStaticBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}
void TCustomStaticText::SetShowAccelChar(bool Value) {
    if (FShowAccelChar == Value) return;
    FShowAccelChar = Value;
    RecreateWnd();
}
void TCustomStaticText::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // The background is chosen each time CN_CTLCOLORSTATIC arrives, so a repaint is enough.
    Invalidate();
}

void TCustomStaticText::SetFocusControl(TWinControl* Value) {
    if (FFocusControl == Value) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomStaticText::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomStaticText::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(M.WParam);
        SetTextColor(dc, ColorToRGB(Font()->Color()));
        TColor back = Color();
        // Transparent text takes its parent's background.
        if (FTransparent && Parent()) back = Parent()->Color();
        M.Result = reinterpret_cast<LRESULT>(BrushFor(back));
        return;
    }
    case CN_COMMAND: return; // STN_CLICKED: the mouse handling already reported the click
    // The colour brush fills the background, so the erase step is skipped.
    case WM_ERASEBKGND: M.Result = 1; return;
    case CM_DIALOGCHAR:
        if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Word(M.WParam), Caption()) &&
            FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            M.Result = 1;
            return;
        }
        break;
    default: break;
    }
    inherited::Dispatch(M);
}


// The comma expression runs RegisterClasses while this file's statics are initialised, before any
// of these classes is needed by name.
static const bool gStdButtonsRegistered =
    (RegisterClasses({TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                      TGroupBox::StaticClass(), TLabel::StaticClass(), TStaticText::StaticClass()}),
     true);

// ---------------------------------------------------------------------------------------------
// TScrollBar
PUBLISHED(TScrollBar) {
    b.property(u"Kind", &TScrollBar::Kind, &TScrollBar::SetKind).defaultValue(sbHorizontal);
    b.property(u"LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).defaultValue(1);
    b.property(u"Max", &TScrollBar::Max, &TScrollBar::SetMax).defaultValue(100);
    b.property(u"Min", &TScrollBar::Min, &TScrollBar::SetMin).defaultValue(0);
    b.property(u"PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).defaultValue(0);
    b.property(u"Position", &TScrollBar::Position, &TScrollBar::SetPosition).defaultValue(0);
    b.property(u"SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).defaultValue(1);
    b.property(u"OnChange", &TScrollBar::OnChange);
    b.property(u"OnScroll", &TScrollBar::OnScroll);
    b.redeclare(u"TabStop").defaultValue(true);
}

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = {csFramed, csDoubleClicks, csOpaque};
    SetTabStop(true);
    // The default height is the system's horizontal scroll bar height.
    SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

void TScrollBar::CreateParams(TCreateParams& Params) {
    EnsureSystemClasses();
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_SCROLLBAR);
    Params.Style |= FKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
    inherited::CreateWnd();
    // A new window has no range, page or position yet, so the values kept in the fields are pushed
    // to it.
    UpdateWindowInfo();
}

void TScrollBar::UpdateWindowInfo() {
    if (!HandleAllocated()) return;
    // SIF_ALL sets range, page and position in one message, and TRUE redraws the bar.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, FMin, FMax, UINT(FPageSize), FPosition, 0};
    SendMessage(Handle(), SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    // Turning the bar swaps its width and height, as a designer expects.
    if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading))
        SetBounds(Left(), Top(), Height(), Width());
    RecreateWnd();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    bool loading = ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
    // While loading, values are stored without checks or clamping, so properties read from a
    // stream one by one are kept as given.
    if (AMax < AMin && !loading) throw EInvalidOperation(u"Scroll bar property out of range");
    // The last position that still shows a full page. For example, Min 0, Max 100 and PageSize 10
    // give 91; PageSize 0 or 1 gives 100. If the page is bigger than the range, AMin is the
    // result.
    int maxPos = std::max(AMin, AMax - std::max(FPageSize - 1, 0));
    if (!loading) APosition = std::clamp(APosition, AMin, maxPos);
    // The change is found before the fields are overwritten. Change fires only when the position
    // actually moves, so a new Min or Max alone raises no event.
    bool changed = APosition != FPosition;
    FMin = AMin;
    FMax = AMax;
    FPosition = APosition;
    UpdateWindowInfo();
    if (changed && !loading) Change();
}

void TScrollBar::SetPageSize(int Value) {
    if (FPageSize == Value) return;
    // A page may be as large as the whole range, Max - Min + 1, which is 101 for 0..100. While
    // reading, only the lower bound is checked.
    if (Value < 0 || (Value > FMax - FMin + 1 && !ComponentState().Contains(csReading)))
        throw EInvalidOperation(u"Scroll bar property out of range");
    FPageSize = Value;
    // A new page size can lower the highest position, so the current position is clamped again.
    SetParams(FPosition, FMin, FMax);
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::DoScroll(TMessage& M) {
    auto code = TScrollCode(LOWORD(M.WParam));
    int pos = FPosition;
    // The same last position as in SetParams, so Bottom scrolls to the last full page.
    int maxPos = std::max(FMin, FMax - std::max(FPageSize - 1, 0));
    switch (code) {
    case scLineUp: pos -= FSmallChange; break;
    case scLineDown: pos += FSmallChange; break;
    case scPageUp: pos -= FLargeChange; break;
    case scPageDown: pos += FLargeChange; break;
    case scPosition:
    case scTrack: {
        // The window's 32-bit track position, not the 16 bits the message carries.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        SendMessage(Handle(), SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
        pos = si.nTrackPos;
        break;
    }
    case scTop: pos = FMin; break;
    case scBottom: pos = maxPos; break;
    default: break;
    }
    // Line and page steps can go past either end, so the result is clamped. For example, position
    // 95 with LargeChange 10 and a highest position of 100 gives 100.
    pos = std::clamp(pos, FMin, maxPos);
    // OnScroll receives pos by reference, so whatever the handler leaves there is what SetPosition
    // gets.
    Scroll(code, pos);
    SetPosition(pos);
}

void TScrollBar::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_HSCROLL:
    // Both reflected scroll messages are handled the same way, because the bar's own FKind decides
    // its orientation.
    case CN_VSCROLL: DoScroll(M); M.Result = 0; return;
    case CN_CTLCOLORSCROLLBAR: M.Result = 0; return; // the system track colour
    case WM_ERASEBKGND: M.Result = 1; return;
    default: break;
    }
    inherited::Dispatch(M);
}

// Registered on its own, in the same way as the classes above.
static const bool gScrollBarRegistered = (RegisterClass(TScrollBar::StaticClass()), true);
