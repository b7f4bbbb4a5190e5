// Edits, memos, list boxes and combo boxes on the system window classes.

#include "vcl/StdEdits.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

#include <algorithm>
#include <functional>

// Maps each ODS_ bit in a DRAWITEMSTRUCT's itemState to the matching owner-draw state; bits not
// listed are dropped, and 0 gives an empty set.
TOwnerDrawState OwnerDrawStateFromODS(UINT s) {
    TOwnerDrawState r;
    if (s & ODS_SELECTED) r.Include(odSelected);
    if (s & ODS_GRAYED) r.Include(odGrayed);
    if (s & ODS_DISABLED) r.Include(odDisabled);
    if (s & ODS_CHECKED) r.Include(odChecked);
    if (s & ODS_FOCUS) r.Include(odFocused);
    if (s & ODS_DEFAULT) r.Include(odDefault);
    if (s & ODS_HOTLIGHT) r.Include(odHotLight);
    if (s & ODS_INACTIVE) r.Include(odInactive);
    if (s & ODS_NOACCEL) r.Include(odNoAccel);
    if (s & ODS_NOFOCUSRECT) r.Include(odNoFocusRect);
    if (s & ODS_COMBOBOXEDIT) r.Include(odComboBoxEdit);
    return r;
}

// An owner-drawn item of a list or combo box: the canvas takes the item's DC with the control's
// font and colour (the highlight colours when selected), the control draws it, and the focus
// rectangle goes on top.
static void PaintOwnerDrawnItem(TCanvas* Canvas, TFont* Font, TColor Color, DRAWITEMSTRUCT* d,
                                const std::function<void(int, const TRect&, TOwnerDrawState)>& Draw) {
    TOwnerDrawState st = OwnerDrawStateFromODS(d->itemState);
    Canvas->SetHandle(d->hDC);
    Canvas->Font()->Assign(Font);
    // The brush and font colours are set before Draw runs, so the FillRect of a handler or of the
    // default drawing paints the highlight for a selected item.
    Canvas->Brush()->SetColor(st.Contains(odSelected) ? clHighlight : Color);
    if (st.Contains(odSelected)) Canvas->Font()->SetColor(clHighlightText);
    // itemID is (UINT)-1 when there is no item to draw, as when an empty list gets focus; cast to
    // int it is negative, and then only the background is filled.
    if (int(d->itemID) >= 0) Draw(int(d->itemID), TRect(d->rcItem), st);
    else Canvas->FillRect(TRect(d->rcItem));
    // The focus rectangle is drawn last, so it sits on top of whatever Draw painted.
    if (st.Contains(odFocused)) DrawFocusRect(d->hDC, &d->rcItem);
    // The canvas gives back the item's DC, so it keeps no handle that was only lent for this one
    // draw.
    Canvas->SetHandle(nullptr);
}

REGISTER_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
inline const TEnumInfo* QozEnumInfo(TScrollStyle*) {
    // The values 0 to 3 pair in order with the four names in the string, and the count 4 must
    // match both.
    static const int values_[] = {0, 1, 2, 3};
    static const TEnumInfo* info_ = MakeEnumInfo(u"TScrollStyle", u"ssNone, ssHorizontal, ssVertical, ssBoth", values_, 4);
    return info_;
}
REGISTER_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
REGISTER_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

namespace {
String WindowText(HWND h) {
    // One extra character is allocated for the terminator GetWindowText writes, and the string is
    // then trimmed to the reported length; a window with no text gives an empty string.
    int n = GetWindowTextLength(h);
    String s(std::size_t(n) + 1, u'\0');
    GetWindowText(h, s.data(), n + 1);
    s.resize(std::size_t(n));
    return s;
}

// Draws an item the way the standard style does when no handler paints it.
void DefaultDrawItem(TCanvas* C, const TRect& R, const String& S, TOwnerDrawState State) {
    // Fills with the brush that PaintOwnerDrawnItem already set (highlight or control colour),
    // then writes the text 2 pixels in from the left; the state is not used.
    C->FillRect(R);
    if (!S.empty()) C->TextOut(R.Left + 2, R.Top, S);
    (void)State;
}
} // namespace

// =============================================================================================
// TCustomEdit
PUBLISHED(TCustomEdit) { (void)b; }
PUBLISHED(TEdit) {
    // These defaults match the constructor: TabStop true, Color clWindow and ParentColor false.
    // AutoSelect defaults to true here, and TCustomMemo turns it off.
    b.property(u"AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect).defaultValue(true);
    b.property(u"CharCase", &TEdit::CharCase, &TEdit::SetCharCase).defaultValue(ecNormal);
    b.property(u"Color", &TEdit::Color, &TEdit::SetColor).defaultValue(clWindow).typeName(u"TColor");
    b.property(u"Font", &TEdit::Font, &TEdit::SetFont);
    b.property(u"HideSelection", &TEdit::HideSelection, &TEdit::SetHideSelection).defaultValue(true);
    b.property(u"MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).defaultValue(0);
    b.property(u"ParentColor", &TEdit::ParentColor, &TEdit::SetParentColor).defaultValue(false);
    b.property(u"PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).defaultValue(Char(0));
    b.property(u"ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).defaultValue(false);
    b.property(u"TabStop", &TEdit::TabStop, &TEdit::SetTabStop).defaultValue(true);
    b.property(u"Text", &TEdit::Text, &TEdit::SetText);
    b.property(u"OnChange", &TEdit::OnChange);
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    // Keeps the current position and sets the default size of 121 by 21; csFixedHeight is set here
    // and taken out again by TCustomMemo.
    SetBounds(Left(), Top(), 121, 21);
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
}

void TCustomEdit::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    // Styles are read from fields only when the window is created, so the setters below either
    // message a live window or recreate it.
    CreateSubClass(P, u"EDIT");
    // ES_AUTOHSCROLL lets text scroll past the right edge instead of stopping at the width of the
    // box.
    P.Style |= ES_AUTOHSCROLL | ES_LEFT;
    if (FReadOnly) P.Style |= ES_READONLY;
    if (FPasswordChar) P.Style |= ES_PASSWORD;
    if (!FHideSelection) P.Style |= ES_NOHIDESEL;
    if (FCharCase == ecUpperCase) P.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) P.Style |= ES_LOWERCASE;
    P.ExStyle |= WS_EX_CLIENTEDGE;
    // Clearing CS_HREDRAW and CS_VREDRAW stops a resize from invalidating the whole window.
    P.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomEdit::CreateWnd() {
    // While the base creates the window, EN_CHANGE notifications, such as one from setting the
    // initial text, must not fire OnChange, because Dispatch checks FCreating.
    FCreating = true;
    TWinControl::CreateWnd();
    FCreating = false;
    // Restores what DestroyWnd saved or the setters stored while there was no window: the text
    // limit (0 keeps the system default), the password character, the modified flag and the
    // selection, passed as start and end.
    SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
    if (FPasswordChar) SendMessage(FHandle, EM_SETPASSWORDCHAR, FPasswordChar, 0);
    SendMessage(FHandle, EM_SETMODIFY, FModified, 0);
    SendMessage(FHandle, EM_SETSEL, WPARAM(FSaveSelStart), LPARAM(FSaveSelStart + FSaveSelLength));
}

void TCustomEdit::DestroyWnd() {
    if (FHandle) {
        // The modified flag and selection are read while the window still exists, so that
        // CreateWnd can put them back after a re-creation.
        FModified = SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
        FSaveSelStart = SelStart();
        FSaveSelLength = SelLength();
    }
    TWinControl::DestroyWnd();
}

// A popup menu of the control's own wins; without one the edit's own menu shows, after
// OnContextPopup had its say.
static bool EditContextMenu(TWinControl* Control, TMessage& M, const std::function<void(TPoint, bool&)>& ContextPopup,
                            const std::function<void()>& Default) {
    TPopupMenu* pm = Control->PopupMenu();
    // Returns false, leaving the message to normal handling, when M.Result is already nonzero or a
    // popup menu with AutoPopup will show; true means the message is finished.
    if (M.Result != 0 || (pm && pm->AutoPopup())) return false;
    TPoint pt(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
    // The pair -1,-1 means the menu was asked for from the keyboard with no screen point, so it
    // passes through as -1,-1 instead of being converted.
    TPoint local = (pt.X == -1 && pt.Y == -1) ? TPoint(-1, -1) : Control->ScreenToClient(pt);
    bool handled = false;
    ContextPopup(local, handled);
    if (!handled) Default();
    // Result 1 marks the message handled, whether or not Default ran.
    M.Result = 1;
    return true;
}

void TCustomEdit::Dispatch(TMessage& M) {
    // These are notifications reflected from the parent: only EN_CHANGE is acted on, and every
    // CN_COMMAND stops here without reaching the base.
    if (M.Msg == CN_COMMAND) {
        if (HIWORD(M.WParam) == EN_CHANGE && !FCreating) Change();
        return;
    }
    // When EditContextMenu declines, WM_CONTEXTMENU goes on to the base dispatch like any other
    // message.
    if (M.Msg == WM_CONTEXTMENU &&
        EditContextMenu(this, M, [this](TPoint P, bool& H) { DoContextPopup(P, H); }, [this, &M] { DefaultHandler(M); }))
        return;
    TWinControl::Dispatch(M);
}

void TCustomEdit::DoEnter() {
    // GetKeyState is negative while the left button is down, so entering by a mouse click keeps
    // the caret where the user clicked, and only keyboard entry selects everything.
    if (FAutoSelect && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::SetMaxLength(int V) {
    // Negative lengths become 0, so SetMaxLength(-5) stores 0; without a window the value waits
    // for CreateWnd.
    FMaxLength = std::max(0, V);
    if (HandleAllocated()) SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}
void TCustomEdit::SetReadOnly(bool V) {
    if (FReadOnly == V) return;
    FReadOnly = V;
    // EM_SETREADONLY changes the live window, and CreateParams applies ES_READONLY when a window
    // is created.
    if (HandleAllocated()) SendMessage(FHandle, EM_SETREADONLY, V, 0);
}
void TCustomEdit::SetPasswordChar(Char V) {
    if (FPasswordChar == V) return;
    FPasswordChar = V;
    if (HandleAllocated()) {
        SendMessage(FHandle, EM_SETPASSWORDCHAR, V, 0);
        // The window is repainted so that text already shown is masked with the new character.
        InvalidateRect(FHandle, nullptr, TRUE);
    }
}
void TCustomEdit::SetCharCase(TEditCharCase V) {
    if (FCharCase == V) return;
    FCharCase = V;
    // Character case is a creation style (ES_UPPERCASE or ES_LOWERCASE), so a live window has to
    // be recreated; without one, the next CreateParams picks the setting up.
    if (HandleAllocated()) RecreateWnd();
}
void TCustomEdit::SetHideSelection(bool V) {
    if (FHideSelection == V) return;
    FHideSelection = V;
    if (HandleAllocated()) RecreateWnd();
}
// Reads the window's flag while it exists, and otherwise the value cached by DestroyWnd or
// SetModified.
bool TCustomEdit::Modified() { return HandleAllocated() ? SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0 : FModified; }
void TCustomEdit::SetModified(bool V) {
    FModified = V;
    if (HandleAllocated()) SendMessage(FHandle, EM_SETMODIFY, V, 0);
}
int TCustomEdit::SelStart() {
    DWORD a = 0, b = 0;
    // EM_GETSEL writes the start and end positions into a and b; SelLength below returns b - a.
    SendMessage(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
    return int(a);
}
void TCustomEdit::SetSelStart(int V) { SendMessage(Handle(), EM_SETSEL, WPARAM(V), LPARAM(V)); }
int TCustomEdit::SelLength() {
    DWORD a = 0, b = 0;
    SendMessage(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
    return int(b - a);
}
void TCustomEdit::SetSelLength(int V) {
    // Keeps the start and moves the end: with start 3 and V 4 the selection becomes 3 to 7, and
    // EM_SCROLLCARET then brings the caret into view.
    int s = SelStart();
    SendMessage(Handle(), EM_SETSEL, WPARAM(s), LPARAM(s + V));
    SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}
String TCustomEdit::SelText() {
    String t = Text();
    int s = SelStart(), n = SelLength();
    // The start is clamped to the text length so substr cannot throw, and substr trims the count
    // itself; for "hello" with start 2 and length 2 the result is "ll".
    return t.substr(std::size_t(std::min<int>(s, int(t.size()))), std::size_t(n));
}
// Replaces the selection with V, or inserts V at the caret when nothing is selected.
void TCustomEdit::SetSelText(const String& V) { SendMessage(Handle(), EM_REPLACESEL, 0, LPARAM(V.c_str())); }
// Start 0 with end -1 selects all the text.
void TCustomEdit::SelectAll() { SendMessage(Handle(), EM_SETSEL, 0, -1); }
void TCustomEdit::ClearSelection() { SendMessage(Handle(), WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { SendMessage(Handle(), WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessage(Handle(), WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessage(Handle(), WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { SendMessage(Handle(), EM_UNDO, 0, 0); }
bool TCustomEdit::CanUndo() { return SendMessage(Handle(), EM_CANUNDO, 0, 0) != 0; }
// Goes through SetText, so it clears the whole text and not just the selection.
void TCustomEdit::Clear() { SetText(String()); }

// =============================================================================================
// TCustomMemo
namespace {
// The memo's lines are its window's text, split at line breaks.
class TMemoStrings : public TStrings {
public:
    // Holds no lines of its own: every call reads the memo's whole text and splits it again, and
    // every change joins the lines and writes the whole text back, so each access costs a full
    // pass over the text.
    explicit TMemoStrings(TCustomMemo* M) : FMemo(M) {}
    String Get(Integer Index) const override {
        auto v = Split();
        // An index out of range returns an empty string instead of throwing.
        return Index >= 0 && Index < Integer(v.size()) ? v[std::size_t(Index)] : String();
    }
    Integer GetCount() const override {
        String t = FMemo->Text();
        // An empty memo has no lines, even though Split returns one empty line for it.
        if (t.empty()) return 0;
        auto v = Split();
        return Integer(v.size());
    }
    void Put(Integer Index, const String& S) override {
        auto v = Split();
        // Writes to an index out of range are ignored.
        if (Index < 0 || Index >= Integer(v.size())) return;
        v[std::size_t(Index)] = S;
        Join(v);
    }
    void Insert(Integer Index, const String& S) override {
        auto v = Split();
        // Empty text splits into one empty line; dropping it means inserting into an empty memo
        // gives exactly one line.
        if (FMemo->Text().empty()) v.clear();
        // The index is clamped to the range 0 to count, so Insert(10, S) on a two-line memo adds S
        // as the third line.
        Index = std::clamp<Integer>(Index, 0, Integer(v.size()));
        v.insert(v.begin() + Index, S);
        Join(v);
    }
    void Delete(Integer Index) override {
        auto v = Split();
        // Deletes at an index out of range are ignored.
        if (Index < 0 || Index >= Integer(v.size())) return;
        v.erase(v.begin() + Index);
        Join(v);
    }
    void Clear() override { FMemo->SetText(String()); }
    String Text() const override { return FMemo->Text(); }
    void SetText(const String& V) override { FMemo->SetText(V); }

private:
    std::vector<String> Split() const {
        // Splits at CR LF, a lone CR and a lone LF alike; "a\r\nb\nc\r" gives "a", "b", "c" and a
        // trailing empty piece that the final step drops.
        String t = FMemo->Text();
        std::vector<String> v;
        std::size_t s = 0;
        while (true) {
            std::size_t p = t.find_first_of(u"\r\n", s);
            if (p == String::npos) {
                v.push_back(t.substr(s));
                break;
            }
            v.push_back(t.substr(s, p - s));
            // A CR directly followed by LF is skipped as one break, while a lone CR or LF takes
            // one character.
            s = (t[p] == u'\r' && p + 1 < t.size() && t[p + 1] == u'\n') ? p + 2 : p + 1;
        }
        // A final line break ends the last line rather than starting an empty one.
        if (v.size() > 1 && v.back().empty()) v.pop_back();
        // Only one trailing empty piece is dropped, so "a\n\n" gives "a" and "", and a blank last
        // line survives.
        return v;
    }
    void Join(const std::vector<String>& v) {
        // Lines are joined with CR LF and no break after the last one, so any change through these
        // strings rewrites lone CRs or LFs as CR LF and drops a final line break.
        String t;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) t += u"\r\n";
            t += v[i];
        }
        FMemo->SetText(t);
    }
    TCustomMemo* FMemo;
};
} // namespace

PUBLISHED(TCustomMemo) { (void)b; }
PUBLISHED(TMemo) {
    b.property(u"Color", &TMemo::Color, &TMemo::SetColor).defaultValue(clWindow).typeName(u"TColor");
    b.property(u"Font", &TMemo::Font, &TMemo::SetFont);
    b.property(u"HideSelection", &TMemo::HideSelection, &TMemo::SetHideSelection).defaultValue(true);
    // SetLines copies into the memo's own strings and does not replace them.
    b.property(u"Lines", &TMemo::Lines, &TMemo::SetLines);
    b.property(u"MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength).defaultValue(0);
    b.property(u"ParentColor", &TMemo::ParentColor, &TMemo::SetParentColor).defaultValue(false);
    b.property(u"ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).defaultValue(false);
    b.property(u"ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).defaultValue(ssNone);
    b.property(u"TabStop", &TMemo::TabStop, &TMemo::SetTabStop).defaultValue(true);
    b.property(u"WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).defaultValue(true);
    b.property(u"WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).defaultValue(false);
    b.property(u"WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).defaultValue(true);
    b.property(u"OnChange", &TMemo::OnChange);
}

// The lines object is given this memo, so it reads and writes through Text. The default size is
// 185 by 89, and AutoSelect is off, so entering the memo does not select everything.
TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    SetBounds(Left(), Top(), 185, 89);
    FAutoSelect = false;
    FControlStyle.Exclude(csFixedHeight);
}
TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& P) {
    TCustomEdit::CreateParams(P);
    // The inherited ES_AUTOHSCROLL is cleared and added back only without word wrap, because a
    // multiline edit with ES_AUTOHSCROLL does not wrap its lines.
    P.Style &= ~ES_AUTOHSCROLL;
    // ES_WANTRETURN is always set, and Dispatch decides whether Enter is wanted.
    P.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (!FWordWrap) P.Style |= ES_AUTOHSCROLL;
    // ssBoth adds both scroll bars.
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) P.Style |= WS_VSCROLL;
    if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) P.Style |= WS_HSCROLL;
}

void TCustomMemo::Dispatch(TMessage& M) {
    if (M.Msg == WM_GETDLGCODE) {
        // The base answer comes first and is then trimmed. Without WantTabs, Tab is left to the
        // dialog to move focus. Without WantReturns, DLGC_WANTALLKEYS is cleared so Enter can
        // reach the dialog, for example its default button.
        TCustomEdit::Dispatch(M);
        if (!FWantTabs) M.Result &= ~LRESULT(DLGC_WANTTAB);
        if (!FWantReturns) M.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        if (FWantTabs) M.Result |= DLGC_WANTTAB;
        return;
    }
    // The characters themselves are dropped here too, so a Tab or Enter that still reaches the
    // window is not inserted.
    if (M.Msg == WM_CHAR && M.WParam == u'\t' && !FWantTabs) return;
    if (M.Msg == WM_CHAR && M.WParam == u'\r' && !FWantReturns) return;
    TCustomEdit::Dispatch(M);
}

void TCustomMemo::SetLines(TStrings* V) { FLines->Assign(V); }
void TCustomMemo::SetWordWrap(bool V) {
    if (FWordWrap == V) return;
    FWordWrap = V;
    // Word wrap and scroll bars are creation styles, so both setters recreate a live window.
    if (HandleAllocated()) RecreateWnd();
}
void TCustomMemo::SetScrollBars(TScrollStyle V) {
    if (FScrollBars == V) return;
    FScrollBars = V;
    if (HandleAllocated()) RecreateWnd();
}

// =============================================================================================
// TCustomListBox
// Items live in the window while it exists and in a string list (with their data as objects)
// while it does not, so they survive re-creation.
class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TCustomListBox* L) : FList(L) {}
    // Holds the items, with their data as objects, while there is no window; CreateWnd moves them
    // into the window and empties it.
    TStringList Stash;
    // Null without a window, so every read falls back to Stash.
    HWND Wnd() const { return FList->HandleAllocated() ? FList->Handle_() : nullptr; }
    String Get(Integer Index) const override {
        // A virtual list stores no text: each read asks OnData, and without a handler the item is
        // empty.
        if (FList->IsVirtual()) {
            String s;
            if (FList->OnData) FList->OnData(FList, Index, s);
            return s;
        }
        HWND h = Wnd();
        if (!h) return Stash.Get(Index);
        // LB_GETTEXTLEN answers LB_ERR for a bad index, which is turned into an exception; the
        // buffer gets one extra character for the terminator and is trimmed afterwards.
        LRESULT n = SendMessage(h, LB_GETTEXTLEN, WPARAM(Index), 0);
        if (n == LB_ERR) throw EStringListError(u"List index out of bounds (" + IntToStr(Index) + u")");
        String s(std::size_t(n) + 1, u'\0');
        SendMessage(h, LB_GETTEXT, WPARAM(Index), LPARAM(s.data()));
        s.resize(std::size_t(n));
        return s;
    }
    Integer GetCount() const override {
        // The count of a virtual list is the value SetCount stored.
        if (FList->IsVirtual()) return FList->FCount;
        HWND h = Wnd();
        return h ? Integer(SendMessage(h, LB_GETCOUNT, 0, 0)) : Stash.Count();
    }
    TObject* GetObject(Integer Index) const override {
        if (FList->IsVirtual()) {
            TObject* o = nullptr;
            if (FList->OnDataObject) FList->OnDataObject(FList, Index, o);
            return o;
        }
        // Item data is the object pointer; without a window it comes from Stash through
        // InternalGetItemData.
        return reinterpret_cast<TObject*>(FList->GetItemData(Index));
    }
    void PutObject(Integer Index, TObject* O) override {
        // Virtual lists have no item data, so writes are dropped.
        if (!FList->IsVirtual()) FList->SetItemData(Index, LRESULT(O));
    }
    Integer Add(const String& S) override {
        // Virtual lists cannot take items; the -1 tells AddObject to skip the data.
        if (FList->IsVirtual()) return -1;
        HWND h = Wnd();
        if (!h) {
            // When sorted and without a window, the new item goes after every item that compares
            // less or equal ignoring case, so equal items keep their insertion order; adding
            // "banana" to "apple", "Cherry" gives index 1.
            if (FList->FSorted) {
                Integer i = 0;
                while (i < Stash.Count() && CompareTextI(Stash[i], S) <= 0) ++i;
                Stash.Insert(i, S);
                return i;
            }
            return Stash.Add(S);
        }
        // With a window, LB_ADDSTRING returns the position the item actually took (not the end in
        // a sorted list) or a negative error.
        return Integer(SendMessage(h, LB_ADDSTRING, 0, LPARAM(S.c_str())));
    }
    Integer AddObject(const String& S, TObject* O) override {
        Integer i = Add(S);
        // Data is stored only at a valid position.
        if (i >= 0) PutObject(i, O);
        return i;
    }
    void Insert(Integer Index, const String& S) override {
        if (FList->IsVirtual()) return;
        HWND h = Wnd();
        if (!h) {
            // Insert uses Index as given, even in a sorted list.
            Stash.Insert(Index, S);
            return;
        }
        SendMessage(h, LB_INSERTSTRING, WPARAM(Index), LPARAM(S.c_str()));
    }
    // Delete and Clear go through the list box, which ignores both in virtual mode.
    void Delete(Integer Index) override { FList->DeleteString(Index); }
    void Clear() override { FList->ResetContent(); }
    static int CompareTextI(const String& a, const String& b) {
        // Compares the upper-cased copies code unit by code unit; the result is negative, zero or
        // positive, as from compare.
        String x = UpperCase(a), y = UpperCase(b);
        return x.compare(y);
    }

private:
    TCustomListBox* FList;
};

PUBLISHED(TCustomListBox) { (void)b; }
PUBLISHED(TListBox) {
    b.property(u"AutoComplete", &TListBox::AutoComplete, &TListBox::SetAutoComplete).defaultValue(true);
    b.property(u"Color", &TListBox::Color, &TListBox::SetColor).defaultValue(clWindow).typeName(u"TColor");
    b.property(u"Columns", &TListBox::Columns, &TListBox::SetColumns).defaultValue(0);
    b.property(u"ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect).defaultValue(true);
    b.property(u"Font", &TListBox::Font, &TListBox::SetFont);
    b.property(u"IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight).defaultValue(false);
    b.property(u"ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight).defaultValue(16);
    b.property(u"Items", &TListBox::Items, &TListBox::SetItems);
    b.property(u"MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).defaultValue(false);
    b.property(u"ParentColor", &TListBox::ParentColor, &TListBox::SetParentColor).defaultValue(false);
    b.property(u"Sorted", &TListBox::Sorted, &TListBox::SetSorted).defaultValue(false);
    b.property(u"Style", &TListBox::Style, &TListBox::SetStyle).defaultValue(lbStandard);
    b.property(u"TabStop", &TListBox::TabStop, &TListBox::SetTabStop).defaultValue(true);
    b.property(u"OnClick", &TListBox::OnClick);
    b.property(u"OnDblClick", &TListBox::OnDblClick);
    b.property(u"OnDrawItem", &TListBox::OnDrawItem);
    b.property(u"OnMeasureItem", &TListBox::OnMeasureItem);
    b.property(u"OnData", &TListBox::OnData);
    b.property(u"OnDataObject", &TListBox::OnDataObject);
    b.property(u"OnDataFind", &TListBox::OnDataFind);
}

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TListBoxStrings>(this)),
      FCanvas(std::make_unique<TControlCanvas>()) {
    // The canvas is bound to this list box for owner drawing; the default size is 121 by 97 at the
    // current position.
    FCanvas->SetControl(this);
    SetBounds(Left(), Top(), 121, 97);
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
}
TCustomListBox::~TCustomListBox() {
    // Detaches the canvas before the control goes away.
    if (FCanvas) FCanvas->SetControl(nullptr);
}

void TCustomListBox::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    CreateSubClass(P, u"LISTBOX");
    // LBS_NOTIFY makes the list send the LBN_SELCHANGE and LBN_DBLCLK that Dispatch turns into
    // OnClick and OnDblClick; LBS_HASSTRINGS keeps the text in the window.
    P.Style |= LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | LBS_HASSTRINGS;
    // A virtual list has no strings to sort, so LBS_SORT is left off for it.
    if (FSorted && !IsVirtual()) P.Style |= LBS_SORT;
    // ExtendedSelect chooses Shift and Ctrl selection over toggling each item on a click, and it
    // only matters with MultiSelect.
    if (FMultiSelect) P.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    // Without IntegralHeight the window keeps the height it was given instead of shrinking to
    // whole items.
    if (!FIntegralHeight) P.Style |= LBS_NOINTEGRALHEIGHT;
    if (FColumns > 0) P.Style |= LBS_MULTICOLUMN;
    switch (FStyle) {
    case lbOwnerDrawFixed: P.Style |= LBS_OWNERDRAWFIXED; break;
    case lbOwnerDrawVariable: P.Style |= LBS_OWNERDRAWVARIABLE; break;
    // LBS_NODATA requires LBS_OWNERDRAWFIXED and no LBS_HASSTRINGS, which is why the fixed
    // owner-draw bit is set here and LBS_HASSTRINGS is removed below.
    case lbVirtual: P.Style |= LBS_OWNERDRAWFIXED | LBS_NODATA; break;
    case lbVirtualOwnerDraw: P.Style |= LBS_OWNERDRAWFIXED | LBS_NODATA; break;
    default: break;
    }
    if (IsVirtual()) P.Style &= ~LBS_HASSTRINGS;
    P.ExStyle |= WS_EX_CLIENTEDGE;
    P.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    auto* items = static_cast<TListBoxStrings*>(FItems.get());
    // The fixed item height is sent only for owner-draw styles; standard lists take their height
    // from the font.
    if (FStyle != lbStandard) SendMessage(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
    // The column width is the width shared among the columns, at least 1; a width of 121 with 3
    // columns gives 40.
    if (FColumns > 0) SendMessage(FHandle, LB_SETCOLUMNWIDTH, WPARAM(std::max(1, Width() / FColumns)), 0);
    if (IsVirtual()) {
        SendMessage(FHandle, LB_SETCOUNT, WPARAM(FCount), 0);
    } else {
        // Whatever was stashed while there was no window (first creation or re-creation).
        TStringList& s = FSaveItems ? *FSaveItems : items->Stash;
        for (int i = 0; i < s.Count(); ++i) {
            // LB_ADDSTRING returns where the item landed, which a sorted list may change, so the
            // data is set at that position and not at i.
            LRESULT at = SendMessage(FHandle, LB_ADDSTRING, 0, LPARAM(s[i].c_str()));
            // Missing saved data defaults to 0.
            LRESULT d = FSaveItems ? (std::size_t(i) < FSaveData.size() ? FSaveData[std::size_t(i)] : 0)
                                   : LRESULT(s.Objects(i));
            if (at >= 0) SendMessage(FHandle, LB_SETITEMDATA, WPARAM(at), d);
        }
        // Both stores are emptied, so from here on the items live only in the window.
        items->Stash.Clear();
        FSaveItems.reset();
        FSaveData.clear();
    }
    // Multi-select lists get back each saved selected index, and single-select lists get back
    // FItemIndex, which is also where SetItemIndex stores a value when there is no window.
    if (FMultiSelect)
        for (int i : FSaveSel) SendMessage(FHandle, LB_SETSEL, TRUE, i);
    else if (FItemIndex >= 0)
        SendMessage(FHandle, LB_SETCURSEL, WPARAM(FItemIndex), 0);
    FSaveSel.clear();
    // The scroll position is restored last, once the items exist.
    SendMessage(FHandle, LB_SETTOPINDEX, WPARAM(FTopIndex), 0);
}

void TCustomListBox::DestroyWnd() {
    if (FHandle) {
        // Items are read through FItems while the window still exists, so Get reads the window's
        // text. A virtual list saves only its selection and scroll position, because FCount
        // already holds its count.
        int n = int(SendMessage(FHandle, LB_GETCOUNT, 0, 0));
        if (!IsVirtual()) {
            FSaveItems = std::make_unique<TStringList>();
            FSaveData.clear();
            for (int i = 0; i < n; ++i) {
                FSaveItems->Add(FItems->Get(i));
                FSaveData.push_back(InternalGetItemData(i));
            }
        }
        // Multi-select lists store -1 here and keep their selection in FSaveSel instead.
        FItemIndex = FMultiSelect ? -1 : int(SendMessage(FHandle, LB_GETCURSEL, 0, 0));
        FSaveSel.clear();
        if (FMultiSelect)
            for (int i = 0; i < n; ++i)
                if (SendMessage(FHandle, LB_GETSEL, WPARAM(i), 0) > 0) FSaveSel.push_back(i);
        FTopIndex = int(SendMessage(FHandle, LB_GETTOPINDEX, 0, 0));
    }
    TWinControl::DestroyWnd();
    // A plain destruction leaves the saved items where the strings read them.
    if (FSaveItems) {
        // The handle is gone by now, so Stash is what Get, GetCount and GetObject read until the
        // next CreateWnd.
        auto* items = static_cast<TListBoxStrings*>(FItems.get());
        items->Stash.Clear();
        for (int i = 0; i < FSaveItems->Count(); ++i)
            items->Stash.AddObject((*FSaveItems)[i], reinterpret_cast<TObject*>(FSaveData[std::size_t(i)]));
        FSaveItems.reset();
        FSaveData.clear();
    }
}

void TCustomListBox::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // Reflected notifications: a selection change raises OnClick, a double-click raises
    // OnDblClick, and every other notification stops here.
    case CN_COMMAND:
        switch (HIWORD(M.WParam)) {
        case LBN_SELCHANGE:
            if (OnClick) OnClick(this);
            break;
        case LBN_DBLCLK:
            if (OnDblClick) OnDblClick(this);
            break;
        }
        return;
    case CN_DRAWITEM:
        PaintOwnerDrawnItem(FCanvas.get(), Font(), Color(), reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam),
                            [this](int Index, const TRect& R, TOwnerDrawState St) { DrawItem(Index, R, St); });
        // TRUE tells the system the item was drawn.
        M.Result = TRUE;
        return;
    case CN_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
        // Every item gets FItemHeight unless the style is variable, where MeasureItem may change
        // the height per item.
        int h = FItemHeight;
        if (FStyle == lbOwnerDrawVariable) MeasureItem(int(mi->itemID), h);
        mi->itemHeight = UINT(h);
        M.Result = TRUE;
        return;
    }
    }
    TWinControl::Dispatch(M);
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    // A handler replaces the default painting entirely, including the background fill.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    // An index past the end draws an empty item instead of throwing.
    DefaultDrawItem(FCanvas.get(), Rect, Index < FItems->Count() ? FItems->Get(Index) : String(), State);
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

namespace {
// One typed character against the prefix so far: a pause starts a new prefix, Backspace takes
// the last character back. False for keys that are no part of a search.
bool ExtendFilter(String& Filter, UInt64& LastTime, Char Key) {
    // Control characters other than Backspace (8) are no part of a search, so the caller leaves
    // them alone.
    if (Key < 32 && Key != 8) return false;
    UInt64 now = GetTickCount64();
    // A pause of TypeAheadDelay or more since the last key starts a new prefix: "c" then "a" typed
    // quickly gives "ca", but after a pause the "a" stands alone.
    if (now - LastTime >= TypeAheadDelay) Filter.clear();
    LastTime = now;
    if (Key == 8) {
        // Backspace on an empty prefix leaves it empty but still counts as a search key.
        if (!Filter.empty()) Filter.pop_back();
    } else {
        Filter += Key;
    }
    return true;
}
} // namespace

int TCustomListBox::DoFindData(const String& Value) {
    int index = -1;
    // Returns -1 unless OnDataFind sets an index.
    if (OnDataFind) OnDataFind(this, Value, index);
    return index;
}

void TCustomListBox::KeyPress(Char& Key) {
    // The inherited handling runs first, so it may change Key before the search looks at it.
    inherited::KeyPress(Key);
    if (!FAutoComplete || !HandleAllocated() || !ExtendFilter(FFilter, FLastTime, Key)) return;
    // The list's own one-letter search must not run after ours.
    Key = 0;
    // A Backspace that empties the prefix is swallowed without changing the selection.
    if (FFilter.empty()) return;
    // Virtual lists search through OnDataFind; the others use LB_FINDSTRING from the start (-1),
    // which matches items that begin with the prefix, ignoring case.
    int found = IsVirtual() ? DoFindData(FFilter)
                            : int(SendMessage(FHandle, LB_FINDSTRING, WPARAM(-1), LPARAM(FFilter.c_str())));
    // An index outside the list, as a handler might return, is ignored.
    if (found < 0 || found >= Count()) return;
    if (FMultiSelect) {
        // In a multi-select list every item is deselected first, so only the match stays selected.
        SendMessage(FHandle, LB_SETSEL, FALSE, -1);
        SendMessage(FHandle, LB_SETSEL, TRUE, found);
    }
    SetItemIndex(found);
    // Selecting from code sends no LBN_SELCHANGE, so OnClick is raised here.
    if (OnClick) OnClick(this);
}

void TCustomListBox::DeleteString(int Index) {
    // Virtual lists have no strings to delete or clear.
    if (IsVirtual()) return;
    if (HandleAllocated()) SendMessage(FHandle, LB_DELETESTRING, WPARAM(Index), 0);
    else static_cast<TListBoxStrings*>(FItems.get())->Stash.Delete(Index);
}

void TCustomListBox::ResetContent() {
    if (IsVirtual()) return;
    if (HandleAllocated()) SendMessage(FHandle, LB_RESETCONTENT, 0, 0);
    else static_cast<TListBoxStrings*>(FItems.get())->Stash.Clear();
}

LRESULT TCustomListBox::GetItemData(int Index) { return InternalGetItemData(Index); }
void TCustomListBox::SetItemData(int Index, LRESULT D) { InternalSetItemData(Index, D); }
LRESULT TCustomListBox::InternalGetItemData(int Index) {
    // Without a window the data comes from Stash, and an index out of range gives 0 instead of
    // throwing.
    if (HandleAllocated()) return SendMessage(FHandle, LB_GETITEMDATA, WPARAM(Index), 0);
    auto& s = static_cast<TListBoxStrings*>(FItems.get())->Stash;
    return Index >= 0 && Index < s.Count() ? LRESULT(s.Objects(Index)) : 0;
}
void TCustomListBox::InternalSetItemData(int Index, LRESULT D) {
    if (HandleAllocated()) {
        SendMessage(FHandle, LB_SETITEMDATA, WPARAM(Index), D);
        return;
    }
    auto& s = static_cast<TListBoxStrings*>(FItems.get())->Stash;
    // Without a window, indexes out of range are ignored.
    if (Index >= 0 && Index < s.Count()) s.PutObject(Index, reinterpret_cast<TObject*>(D));
}

void TCustomListBox::SetStyle(TListBoxStyle V) {
    if (FStyle == V) return;
    FStyle = V;
    // Style is a creation setting, as are MultiSelect, ExtendedSelect, Sorted, ItemHeight and
    // IntegralHeight below. Each of them recreates a live window, and DestroyWnd and CreateWnd
    // carry the items across.
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetItems(TStrings* V) { FItems->Assign(V); }
int TCustomListBox::ItemIndex() {
    if (!HandleAllocated()) return FItemIndex;
    // Multi-select lists report the caret item, which need not be selected; the others report the
    // selected item or -1.
    return int(SendMessage(FHandle, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}
void TCustomListBox::SetItemIndex(int V) {
    if (!HandleAllocated()) {
        // Without a window the index is only stored, and CreateWnd applies it only to
        // single-select lists.
        FItemIndex = V;
        return;
    }
    if (FMultiSelect) {
        // In a multi-select list V becomes the only selected item and the caret, and -1 clears
        // every selection.
        SendMessage(FHandle, LB_SETSEL, FALSE, -1);
        if (V >= 0) SendMessage(FHandle, LB_SETSEL, TRUE, V);
        SendMessage(FHandle, LB_SETCARETINDEX, WPARAM(V), 0);
    } else {
        SendMessage(FHandle, LB_SETCURSEL, WPARAM(V), 0);
    }
}
bool TCustomListBox::Selected(int I) {
    LRESULT r = SendMessage(Handle(), LB_GETSEL, WPARAM(I), 0);
    // LB_GETSEL answers LB_ERR for a bad index, which is reported as an exception.
    if (r == LB_ERR) throw EListError(u"List index out of bounds (" + IntToStr(I) + u")");
    return r > 0;
}
void TCustomListBox::SetSelected(int I, bool V) {
    if (FMultiSelect) {
        if (SendMessage(Handle(), LB_SETSEL, V, I) == LB_ERR)
            throw EListError(u"List index out of bounds (" + IntToStr(I) + u")");
    } else if (V) {
        SendMessage(Handle(), LB_SETCURSEL, WPARAM(I), 0);
    } else if (ItemIndex() == I) {
        SendMessage(Handle(), LB_SETCURSEL, WPARAM(-1), 0);
    }
}
int TCustomListBox::SelCount() {
    if (!FMultiSelect) return ItemIndex() >= 0 ? 1 : 0; // a single selection counts too
    return int(SendMessage(Handle(), LB_GETSELCOUNT, 0, 0));
}
void TCustomListBox::SetMultiSelect(bool V) {
    if (FMultiSelect == V) return;
    FMultiSelect = V;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetExtendedSelect(bool V) {
    if (FExtendedSelect == V) return;
    FExtendedSelect = V;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetSorted(bool V) {
    if (FSorted == V) return;
    FSorted = V;
    if (HandleAllocated()) RecreateWnd();
}
// Without a window, returns the value stored by SetTopIndex or DestroyWnd.
int TCustomListBox::TopIndex() { return HandleAllocated() ? int(SendMessage(FHandle, LB_GETTOPINDEX, 0, 0)) : FTopIndex; }
void TCustomListBox::SetTopIndex(int V) {
    FTopIndex = V;
    if (HandleAllocated()) SendMessage(FHandle, LB_SETTOPINDEX, WPARAM(V), 0);
}
int TCustomListBox::ItemHeight() {
    // Standard lists ask the window, whose item height follows the font; owner-draw lists report
    // FItemHeight.
    if (HandleAllocated() && FStyle == lbStandard) return int(SendMessage(FHandle, LB_GETITEMHEIGHT, 0, 0));
    return FItemHeight;
}
void TCustomListBox::SetItemHeight(int V) {
    // Heights of zero or less are ignored.
    if (V <= 0 || FItemHeight == V) return;
    FItemHeight = V;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetIntegralHeight(bool V) {
    if (FIntegralHeight == V) return;
    FIntegralHeight = V;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomListBox::SetColumns(int V) {
    if (FColumns == V) return;
    // Only a switch between 0 and a positive count changes LBS_MULTICOLUMN and needs a new window;
    // going from 2 to 3 columns just resets the width, for example 121/3 = 40.
    bool recreate = (FColumns == 0) != (V == 0);
    FColumns = V;
    if (!HandleAllocated()) return;
    if (recreate) RecreateWnd();
    else if (V > 0) SendMessage(FHandle, LB_SETCOLUMNWIDTH, WPARAM(std::max(1, Width() / V)), 0);
}
int TCustomListBox::Count() { return FItems->Count(); }
void TCustomListBox::SetCount(int V) {
    // Only virtual lists take a count, and negative counts become 0.
    if (!IsVirtual()) throw EListError(u"Count can be set only on a virtual list box");
    FCount = std::max(0, V);
    if (HandleAllocated()) SendMessage(FHandle, LB_SETCOUNT, WPARAM(FCount), 0);
}
int TCustomListBox::ItemAtPos(const TPoint& P, bool Existing) {
    // The count is taken first, but without a window the answer is -1 whatever Existing says.
    int n = Count();
    if (!HandleAllocated()) return -1;
    // Scans from the top visible item, stopping at an empty rectangle or once an item starts below
    // the client area.
    for (int i = TopIndex(); i < n; ++i) {
        TRect r = ItemRect(i);
        if (r.Bottom <= r.Top) break;
        if (P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom) return i;
        if (r.Top > ClientHeight()) break;
    }
    // With Existing false a miss yields n, one past the last item; a list of 5 items gives 5.
    return Existing ? -1 : n;
}
TRect TCustomListBox::ItemRect(int I) {
    RECT r{};
    int n = Count();
    // The index just past the end gets a rectangle of the last item's height directly below it, so
    // a last item spanning 32 to 48 gives 48 to 64.
    if (I == n && n > 0) { // just past the last item
        SendMessage(Handle(), LB_GETITEMRECT, WPARAM(n - 1), LPARAM(&r));
        return TRect(r.Left, r.Bottom, r.Right, r.Bottom + (r.Bottom - r.Top));
    }
    // Any other index out of range, or a failed query, gives an empty rectangle.
    if (I < 0 || I > n || SendMessage(Handle(), LB_GETITEMRECT, WPARAM(I), LPARAM(&r)) == LB_ERR) return TRect();
    return TRect(r);
}
void TCustomListBox::ClearSelection() {
    if (FMultiSelect) SendMessage(Handle(), LB_SETSEL, FALSE, -1);
    else SetItemIndex(-1);
}
void TCustomListBox::DeleteSelected() {
    if (FMultiSelect) {
        // Deletes backwards, so removing an item does not shift the items still to be checked.
        for (int i = Count() - 1; i >= 0; --i)
            if (Selected(i)) FItems->Delete(i);
    } else if (ItemIndex() >= 0) {
        FItems->Delete(ItemIndex());
    }
}
void TCustomListBox::Clear() { FItems->Clear(); }

// =============================================================================================
// TCustomComboBox
class TComboBoxStrings : public TStrings {
public:
    // Works like the list box's strings: Stash holds the items and their data while there is no
    // window, and the window holds them otherwise; there is no virtual mode.
    explicit TComboBoxStrings(TCustomComboBox* C) : FCombo(C) {}
    TStringList Stash;
    HWND Wnd() const { return FCombo->HandleAllocated() ? FCombo->Handle_() : nullptr; }
    String Get(Integer Index) const override {
        HWND h = Wnd();
        if (!h) return Stash.Get(Index);
        LRESULT n = SendMessage(h, CB_GETLBTEXTLEN, WPARAM(Index), 0);
        // CB_GETLBTEXTLEN gives CB_ERR for a bad index, which is reported as an exception.
        if (n == CB_ERR) throw EStringListError(u"List index out of bounds (" + IntToStr(Index) + u")");
        String s(std::size_t(n) + 1, u'\0');
        SendMessage(h, CB_GETLBTEXT, WPARAM(Index), LPARAM(s.data()));
        s.resize(std::size_t(n));
        return s;
    }
    Integer GetCount() const override {
        HWND h = Wnd();
        return h ? Integer(SendMessage(h, CB_GETCOUNT, 0, 0)) : Stash.Count();
    }
    TObject* GetObject(Integer Index) const override {
        HWND h = Wnd();
        // Without a window the data lives as the objects of Stash.
        if (!h) return Stash.Objects(Index);
        return reinterpret_cast<TObject*>(SendMessage(h, CB_GETITEMDATA, WPARAM(Index), 0));
    }
    void PutObject(Integer Index, TObject* O) override {
        HWND h = Wnd();
        if (!h) Stash.PutObject(Index, O);
        else SendMessage(h, CB_SETITEMDATA, WPARAM(Index), LPARAM(O));
    }
    Integer Add(const String& S) override {
        HWND h = Wnd();
        if (!h) {
            if (FCombo->FSorted) {
                Integer i = 0;
                while (i < Stash.Count() && UpperCase(Stash[i]).compare(UpperCase(S)) <= 0) ++i;
                Stash.Insert(i, S);
                return i;
            }
            return Stash.Add(S);
        }
        // CB_ADDSTRING returns the item's actual position, or a negative error that AddObject
        // checks.
        return Integer(SendMessage(h, CB_ADDSTRING, 0, LPARAM(S.c_str())));
    }
    Integer AddObject(const String& S, TObject* O) override {
        Integer i = Add(S);
        if (i >= 0) PutObject(i, O);
        return i;
    }
    void Insert(Integer Index, const String& S) override {
        HWND h = Wnd();
        // Insert uses Index as given, even when the combo is sorted.
        if (!h) Stash.Insert(Index, S);
        else SendMessage(h, CB_INSERTSTRING, WPARAM(Index), LPARAM(S.c_str()));
    }
    void Delete(Integer Index) override {
        HWND h = Wnd();
        if (!h) Stash.Delete(Index);
        else SendMessage(h, CB_DELETESTRING, WPARAM(Index), 0);
    }
    void Clear() override {
        HWND h = Wnd();
        if (!h) Stash.Clear();
        else SendMessage(h, CB_RESETCONTENT, 0, 0);
    }

private:
    TCustomComboBox* FCombo;
};

PUBLISHED(TCustomComboBox) { (void)b; }
PUBLISHED(TComboBox) {
    b.property(u"AutoComplete", &TComboBox::AutoComplete, &TComboBox::SetAutoComplete).defaultValue(true);
    b.property(u"Style", &TComboBox::Style, &TComboBox::SetStyle).defaultValue(csDropDown);
    b.property(u"CharCase", &TComboBox::CharCase, &TComboBox::SetCharCase).defaultValue(ecNormal);
    b.property(u"Color", &TComboBox::Color, &TComboBox::SetColor).defaultValue(clWindow).typeName(u"TColor");
    b.property(u"DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).defaultValue(8);
    b.property(u"Font", &TComboBox::Font, &TComboBox::SetFont);
    b.property(u"ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight).defaultValue(16);
    b.property(u"ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).defaultValue(-1);
    b.property(u"MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength).defaultValue(0);
    b.property(u"ParentColor", &TComboBox::ParentColor, &TComboBox::SetParentColor).defaultValue(false);
    b.property(u"Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).defaultValue(false);
    b.property(u"TabStop", &TComboBox::TabStop, &TComboBox::SetTabStop).defaultValue(true);
    b.property(u"Text", &TComboBox::Text, &TComboBox::SetText);
    b.property(u"Items", &TComboBox::Items, &TComboBox::SetItems);
    b.property(u"OnChange", &TComboBox::OnChange);
    b.property(u"OnCloseUp", &TComboBox::OnCloseUp);
    b.property(u"OnDrawItem", &TComboBox::OnDrawItem);
    b.property(u"OnDropDown", &TComboBox::OnDropDown);
    b.property(u"OnMeasureItem", &TComboBox::OnMeasureItem);
    b.property(u"OnSelect", &TComboBox::OnSelect);
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TComboBoxStrings>(this)),
      FCanvas(std::make_unique<TControlCanvas>()) {
    FCanvas->SetControl(this);
    // The default size is 145 by 21 at the current position, with csFixedHeight in the style.
    SetBounds(Left(), Top(), 145, 21);
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
}
TCustomComboBox::~TCustomComboBox() {
    // If the edit is still subclassed, its original procedure goes back before FEditInstance is
    // freed, since otherwise the edit would keep calling the freed instance; IsWindow covers an
    // edit that no longer exists.
    if (FEditInstance && FEditHandle && IsWindow(FEditHandle))
        SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, LONG_PTR(FDefEditProc));
    if (FEditInstance) FreeObjectInstance(FEditInstance);
    if (FCanvas) FCanvas->SetControl(nullptr);
}

void TCustomComboBox::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    CreateSubClass(P, u"COMBOBOX");
    // CBS_HASSTRINGS keeps the text in the window for every style, owner-drawn ones included, so
    // Get can read it back.
    P.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
    switch (FStyle) {
    case csDropDown: P.Style |= CBS_DROPDOWN; break;
    case csSimple: P.Style |= CBS_SIMPLE; break;
    case csDropDownList: P.Style |= CBS_DROPDOWNLIST; break;
    // The owner-drawn styles are built on the drop-down list, so they have no edit.
    case csOwnerDrawFixed: P.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: P.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
    }
    if (FSorted) P.Style |= CBS_SORT;
    if (FCharCase == ecUpperCase) P.Style |= CBS_UPPERCASE;
    if (FCharCase == ecLowerCase) P.Style |= CBS_LOWERCASE;
    P.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomComboBox::CreateWnd() {
    TWinControl::CreateWnd();
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // CB_GETCOMBOBOXINFO reports the child list and the item window.
    SendMessage(FHandle, CB_GETCOMBOBOXINFO, 0, LPARAM(&info));
    FListHandle = info.hwndList;
    // When the item window reported is the combo itself there is no separate edit, and FEditHandle
    // stays null; later code tests FEditHandle to tell the editable styles apart.
    FEditHandle = info.hwndItem != FHandle ? info.hwndItem : nullptr;
    if (FEditHandle) {
        // The instance is made once and reused when the window is recreated; the edit's own
        // procedure is saved so EditWndProc can pass messages on and DestroyWnd can put it back.
        if (!FEditInstance) FEditInstance = MakeObjectInstance(TWndMethod(this, &TCustomComboBox::EditWndProc));
        FDefEditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(FEditHandle, GWLP_WNDPROC));
        SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, LONG_PTR(FEditInstance));
        // The text limit applies only to a style with an edit, and 0 keeps the default.
        SendMessage(FHandle, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
    }
    if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)
        SendMessage(FHandle, CB_SETITEMHEIGHT, 0, FItemHeight);
    auto* items = static_cast<TComboBoxStrings*>(FItems.get());
    // Items come back as in the list box, and FSaveData is indexed directly because DestroyWnd
    // fills it in step with FSaveItems.
    TStringList& s = FSaveItems ? *FSaveItems : items->Stash;
    for (int i = 0; i < s.Count(); ++i) {
        LRESULT at = SendMessage(FHandle, CB_ADDSTRING, 0, LPARAM(s[i].c_str()));
        LRESULT d = FSaveItems ? FSaveData[std::size_t(i)] : LRESULT(s.Objects(i));
        // The data goes to the position CB_ADDSTRING reports, which a sorted combo may choose.
        if (at >= 0) SendMessage(FHandle, CB_SETITEMDATA, WPARAM(at), d);
    }
    items->Stash.Clear();
    FSaveItems.reset();
    FSaveData.clear();
    // Restores the selection saved by DestroyWnd or stored by SetItemIndex.
    if (FItemIndex >= 0) SendMessage(FHandle, CB_SETCURSEL, WPARAM(FItemIndex), 0);
}

void TCustomComboBox::DestroyWnd() {
    if (FHandle) {
        int n = int(SendMessage(FHandle, CB_GETCOUNT, 0, 0));
        FSaveItems = std::make_unique<TStringList>();
        FSaveData.clear();
        for (int i = 0; i < n; ++i) {
            // Items are read while the window exists, so Get reads the window's text.
            FSaveItems->Add(FItems->Get(i));
            FSaveData.push_back(SendMessage(FHandle, CB_GETITEMDATA, WPARAM(i), 0));
        }
        FItemIndex = int(SendMessage(FHandle, CB_GETCURSEL, 0, 0));
        // The edit gets its own procedure back before the window goes, so no message reaches
        // FEditInstance during destruction.
        if (FEditHandle && FEditInstance && IsWindow(FEditHandle))
            SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, LONG_PTR(FDefEditProc));
    }
    // The handles are cleared even when there was no window, so nothing refers to children that
    // are about to be destroyed.
    FEditHandle = nullptr;
    FListHandle = nullptr;
    TWinControl::DestroyWnd();
    // As in the list box, the saved items move to Stash so the strings still read them without a
    // window.
    if (FSaveItems) {
        auto* items = static_cast<TComboBoxStrings*>(FItems.get());
        items->Stash.Clear();
        for (int i = 0; i < FSaveItems->Count(); ++i)
            items->Stash.AddObject((*FSaveItems)[i], reinterpret_cast<TObject*>(FSaveData[std::size_t(i)]));
        FSaveItems.reset();
        FSaveData.clear();
    }
}

// Handles the subclassed edit's messages with the shared handler, which passes on to the edit's
// own procedure.
void TCustomComboBox::EditWndProc(TMessage& M) { ComboWndProc(M, FEditHandle, FDefEditProc); }

void TCustomComboBox::ComboWndProc(TMessage& M, HWND ComboWnd, WNDPROC ComboProc) {
    // Keys typed into the edit reach the control's key events first.
    if (M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN) {
        // When DoKeyDown, DoKeyPress or DoKeyUp returns true the key has been handled, and it
        // never reaches the edit.
        if (DoKeyDown(reinterpret_cast<TWMKey&>(M))) return;
    } else if (M.Msg == WM_CHAR) {
        if (DoKeyPress(reinterpret_cast<TWMKey&>(M))) return;
    } else if (M.Msg == WM_KEYUP || M.Msg == WM_SYSKEYUP) {
        if (DoKeyUp(reinterpret_cast<TWMKey&>(M))) return;
    } else if (M.Msg == WM_CONTEXTMENU && ComboWnd == FEditHandle) {
        // The combo box's own popup menu (or OnContextPopup) before the edit's menu.
        if (EditContextMenu(this, M, [this](TPoint P, bool& H) { DoContextPopup(P, H); },
                            [&] { M.Result = CallWindowProc(ComboProc, ComboWnd, M.Msg, M.WParam, M.LParam); }))
            return;
        // EditContextMenu declined because M.Result was already set or a popup menu with AutoPopup
        // exists, so the message is performed on the combo itself with the combo's handle as the
        // source window.
        M.Result = Perform(WM_CONTEXTMENU, WPARAM(FHandle), M.LParam);
        return;
    }
    // Every other message goes to the original procedure of the window it came from.
    M.Result = CallWindowProc(ComboProc, ComboWnd, M.Msg, M.WParam, M.LParam);
}

void TCustomComboBox::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_COMMAND:
        switch (HIWORD(M.WParam)) {
        // CBN_EDITCHANGE comes from typing in the edit and fires OnChange, while a selection in
        // the list goes through Select.
        case CBN_EDITCHANGE: Change(); break;
        case CBN_SELCHANGE: Select(); break;
        case CBN_DROPDOWN: {
            DropDown();
            int ih = int(SendMessage(FHandle, CB_GETITEMHEIGHT, 0, 0));
            // With an item height of 16, a DropDownCount of 8 and 20 items, n is 8 and 16*8+2 =
            // 130 pixels are added to the window's current height; an empty list still counts as 1
            // item.
            int n = std::max(1, std::min(FDropDownCount, FItems->Count()));
            RECT r;
            GetWindowRect(FHandle, &r);
            // The list's height is the drop-down count's worth of items.
            SetWindowPos(FHandle, nullptr, 0, 0, r.Right - r.Left, (r.Bottom - r.Top) + ih * n + 2,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            break;
        }
        case CBN_CLOSEUP: CloseUp(); break;
        }
        return;
    case CN_DRAWITEM:
        PaintOwnerDrawnItem(FCanvas.get(), Font(), Color(), reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam),
                            [this](int Index, const TRect& R, TOwnerDrawState St) { DrawItem(Index, R, St); });
        M.Result = TRUE;
        return;
    case CN_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
        int h = FItemHeight;
        // An itemID of -1 asks for the height of the selection field, which keeps FItemHeight even
        // in the variable style.
        if (FStyle == csOwnerDrawVariable && int(mi->itemID) >= 0) MeasureItem(int(mi->itemID), h);
        mi->itemHeight = UINT(h);
        M.Result = TRUE;
        return;
    }
    }
    TWinControl::Dispatch(M);
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    // An index past the end draws an empty item, as in the list box.
    DefaultDrawItem(FCanvas.get(), Rect, Index < FItems->Count() ? FItems->Get(Index) : String(), State);
}
void TCustomComboBox::KeyPress(Char& Key) {
    inherited::KeyPress(Key);
    // With AutoComplete off or no window, only the inherited key handling runs.
    if (!FAutoComplete || !HandleAllocated()) return;
    if (FEditHandle) {
        // Editable styles complete the edit's text with the first item it starts, selecting the
        // completed part so the next character replaces it. Only typing at the end completes:
        // text after the caret would be lost otherwise.
        if (Key < 32) return;
        // a and b are the selection's start and end; the completion uses only the text before a,
        // so a selected tail is replaced by the typed character.
        DWORD a = 0, b = 0;
        SendMessage(FEditHandle, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        String t = WindowText(FEditHandle);
        // Returns when any text follows the selection.
        if (b < t.size()) return;
        // With the items "apple" and "apricot" and the edit holding "ap" with the caret at 2,
        // typing 'r' gives "apr". CB_FINDSTRING then finds "apricot", CB_SETCURSEL puts it in the
        // edit, and EM_SETSEL selects "icot", from 3 to the end.
        String typed = t.substr(0, a) + Key;
        // A completion that would go past MaxLength is left to normal typing.
        if (FMaxLength > 0 && int(typed.size()) > FMaxLength) return;
        int found = int(SendMessage(FHandle, CB_FINDSTRING, WPARAM(-1), LPARAM(typed.c_str())));
        if (found < 0) return;
        SendMessage(FHandle, CB_SETCURSEL, WPARAM(found), 0);
        SendMessage(FEditHandle, EM_SETSEL, WPARAM(typed.size()), -1);
        // The key is consumed because the character is already part of the edit's text.
        Key = 0;
        // Text set from code sends no CBN_EDITCHANGE, so Change is raised here.
        Change();
        return;
    }
    // A drop-down list searches by the characters typed.
    if (!ExtendFilter(FFilter, FLastTime, Key)) return;
    Key = 0;
    if (FFilter.empty()) return;
    int found = int(SendMessage(FHandle, CB_FINDSTRING, WPARAM(-1), LPARAM(FFilter.c_str())));
    // Typing that finds the item already selected does nothing, so no Select event fires without a
    // change.
    if (found < 0 || found == ItemIndex()) return;
    SetItemIndex(found);
    Select();
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}
void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}
void TCustomComboBox::Select() {
    // OnSelect runs if it is assigned, and otherwise OnChange, so a single OnChange handler also
    // sees selections from the list.
    if (OnSelect) OnSelect(this);
    else Change();
}
void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}
void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::SetStyle(TComboBoxStyle V) {
    if (FStyle == V) return;
    FStyle = V;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomComboBox::SetItems(TStrings* V) { FItems->Assign(V); }
int TCustomComboBox::ItemIndex() {
    return HandleAllocated() ? int(SendMessage(FHandle, CB_GETCURSEL, 0, 0)) : FItemIndex;
}
void TCustomComboBox::SetItemIndex(int V) {
    // The index is always stored so CreateWnd can restore it, and a live window gets it at once.
    FItemIndex = V;
    if (HandleAllocated()) SendMessage(FHandle, CB_SETCURSEL, WPARAM(V), 0);
}
void TCustomComboBox::SetSorted(bool V) {
    if (FSorted == V) return;
    FSorted = V;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomComboBox::SetMaxLength(int V) {
    FMaxLength = std::max(0, V);
    // Only styles with an edit take a text limit, but the value is stored in every case.
    if (HandleAllocated() && FEditHandle) SendMessage(FHandle, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
}
int TCustomComboBox::ItemHeight() {
    // Styles that are not owner-drawn ask the window; owner-drawn ones report FItemHeight.
    if (HandleAllocated() && FStyle != csOwnerDrawFixed && FStyle != csOwnerDrawVariable)
        return int(SendMessage(FHandle, CB_GETITEMHEIGHT, 0, 0));
    return FItemHeight;
}
void TCustomComboBox::SetItemHeight(int V) {
    // Heights of zero or less are ignored, and CB_SETITEMHEIGHT changes a live window without
    // recreating it.
    if (V <= 0) return;
    FItemHeight = V;
    if (HandleAllocated()) SendMessage(FHandle, CB_SETITEMHEIGHT, 0, V);
}
int TCustomComboBox::SelStart() {
    DWORD a = 0, b = 0;
    SendMessage(Handle(), CB_GETEDITSEL, WPARAM(&a), LPARAM(&b));
    return int(a);
}
// Both positions are packed as 16-bit words, so they must fit in 0 to 65535.
void TCustomComboBox::SetSelStart(int V) { SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(WORD(V), WORD(V))); }
int TCustomComboBox::SelLength() {
    DWORD a = 0, b = 0;
    SendMessage(Handle(), CB_GETEDITSEL, WPARAM(&a), LPARAM(&b));
    return int(b - a);
}
void TCustomComboBox::SetSelLength(int V) {
    int s = SelStart();
    // Keeps the start and sets the end to start plus V.
    SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(WORD(s), WORD(s + V)));
}
String TCustomComboBox::SelText() {
    String t = Text();
    int s = SelStart(), n = SelLength();
    // Clamps the start the same way as the edit's SelText.
    return t.substr(std::size_t(std::min<int>(s, int(t.size()))), std::size_t(n));
}
void TCustomComboBox::SetSelText(const String& V) {
    // Does nothing for the drop-down list styles, which have no edit.
    if (FEditHandle) SendMessage(FEditHandle, EM_REPLACESEL, 0, LPARAM(V.c_str()));
}
// Returns false when there is no window, without creating one.
bool TCustomComboBox::DroppedDown() { return HandleAllocated() && SendMessage(FHandle, CB_GETDROPPEDSTATE, 0, 0); }
void TCustomComboBox::SetDroppedDown(bool V) { SendMessage(Handle(), CB_SHOWDROPDOWN, V, 0); }
void TCustomComboBox::SetCharCase(TEditCharCase V) {
    if (FCharCase == V) return;
    FCharCase = V;
    if (HandleAllocated()) RecreateWnd();
}
void TCustomComboBox::Clear() {
    // Empties the item list and then the edit text.
    FItems->Clear();
    SetText(String());
}

namespace {
// Form files name these classes.
const bool Registered = [] {
    // Runs once during static initialization; the bool exists only so that the lambda runs.
    RegisterClasses({TEdit::StaticClass(), TMemo::StaticClass(), TListBox::StaticClass(), TComboBox::StaticClass()});
    return true;
}();
} // namespace
