/*
 * Wraps the system's progress bar, tab and header window classes as components. Each control keeps
 * its settings in fields: setters update the field and, when a window exists, send the matching
 * message, while settings that are window creation styles recreate the window, and CreateWnd
 * replays every field into the new one. TControlImages connects an image list to a control: it
 * listens for list changes and for the list being freed, and hands the window a handle to draw
 * through. Tab sheets join a page control by being parented to it, and the page control rebuilds
 * its tabs from the sheets' order and visibility. Header sections live in a collection whose
 * updates rebuild the header's items, and notifications from the window come back through Dispatch
 * as the controls' events.
 */
#include "vcl/ComCtrls.h"

#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"
#include "win/CommCtrl.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TControlImages
namespace {

// The handle a window class draws a component image list through.
class TImageListHandle final : public _IMAGELIST {
public:
    // Holds the list by raw pointer; TControlImages replaces or drops this object whenever its
    // list changes or is freed, so the pointer only lives as long as the link to the list.
    explicit TImageListHandle(TCustomImageList* List) : FList(List) {}
    int GetImageCount() override { return FList->Count(); }
    SIZE GetIconSize() override { return SIZE(FList->Width(), FList->Height()); }
    // The UINT flags argument is ignored. The DC is wrapped in a temporary canvas and detached
    // again before the canvas goes out of scope, so the canvas never keeps a DC it does not own.
    void Draw(int Index, HDC DC, int X, int Y, UINT, bool Enabled) override {
        TCanvas canvas;
        canvas.SetHandle(DC);
        FList->Draw(&canvas, X, Y, Index, Enabled);
        canvas.SetHandle(nullptr);
    }

private:
    TCustomImageList* FList;
};

} // namespace

// OnChange sits on the change link, so it runs when the list reports a change; SetList and Removed
// also call it directly when the list itself is swapped or dropped.
TControlImages::TControlImages(TWinControl* Control, UINT SetMessage, TNotifyEvent OnChange)
    : FControl(Control), FMessage(SetMessage), FLink(std::make_unique<TChangeLink>()) {
    FLink->OnChange = OnChange;
}

// A list is unregistered only when the link still reports a sender, so a link the list already
// released is not touched twice.
TControlImages::~TControlImages() {
    if (TCustomImageList* list = FLink->Sender()) list->UnRegisterChanges(FLink.get());
    // The window may outlive this object by a little: it must not keep the handle.
    if (FControl->HandleAllocated()) SendMessage(FControl->Handle_(), FMessage, 0, 0);
}

// Steps run in a fixed order: unregister from the old list, register with the new one, build a new
// handle, hand it to the window, then report. Assigning the current list again does nothing and
// fires no OnChange.
void TControlImages::SetList(TCustomImageList* Value) {
    if (FList == Value) return;
    if (FList) {
        FList->UnRegisterChanges(FLink.get());
        FList->RemoveFreeNotification(FControl);
    }
    FList = Value;
    // The old handle is kept alive in old until the function returns, so it is freed only after
    // SendToWindow has given the window the new handle or null; the window never holds a freed
    // handle.
    std::unique_ptr<_IMAGELIST> old = std::move(FHandle);
    if (Value) {
        Value->RegisterChanges(FLink.get());
        // Freeing the list later reaches the control's Notification with opRemove, which the
        // control forwards to Removed.
        Value->FreeNotification(FControl);
        FHandle = std::make_unique<TImageListHandle>(Value);
    }
    SendToWindow();
    if (FLink->OnChange) FLink->OnChange(Value);
}

// Notifications about components other than the current list are ignored, so a control can forward
// every opRemove here unfiltered.
void TControlImages::Removed(TComponent* AComponent) {
    if (!FList || AComponent != FList) return;
    // A list in its destructor has already let go of the link.
    if (TCustomImageList* list = FLink->Sender()) list->UnRegisterChanges(FLink.get());
    FList = nullptr;
    // As in SetList, the handle dies only after the window has been told to use none.
    std::unique_ptr<_IMAGELIST> old = std::move(FHandle);
    SendToWindow();
    if (FLink->OnChange) FLink->OnChange(nullptr);
}

// Sends null when there is no list. Without a window nothing is sent; CreateWnd calls this again
// to give a new window the current handle.
void TControlImages::SendToWindow() {
    if (FControl->HandleAllocated()) SendMessage(FControl->Handle_(), FMessage, 0, reinterpret_cast<LPARAM>(FHandle.get()));
}

// ---------------------------------------------------------------------------------------------
// TProgressBar
PUBLISHED(TProgressBar) {
    b.property(u"Max", &TProgressBar::Max, &TProgressBar::SetMax).defaultValue(100);
    b.property(u"Min", &TProgressBar::Min, &TProgressBar::SetMin).defaultValue(0);
    b.property(u"Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).defaultValue(pbHorizontal);
    b.property(u"Position", &TProgressBar::Position, &TProgressBar::SetPosition).defaultValue(0);
    b.property(u"Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).defaultValue(false);
    b.property(u"State", &TProgressBar::State, &TProgressBar::SetState).defaultValue(pbsNormal);
    b.property(u"Step", &TProgressBar::Step, &TProgressBar::SetStep).defaultValue(10);
    b.property(u"Style", &TProgressBar::Style, &TProgressBar::SetStyle).defaultValue(pbstNormal);
    b.property(u"MarqueeInterval", &TProgressBar::MarqueeInterval, &TProgressBar::SetMarqueeInterval).defaultValue(10);
}

// Starts 150 by 17 pixels.
TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 150, 17);
}

// Orientation, smoothness and marquee style are creation styles, so their setters must recreate
// the window for a change to show.
void TProgressBar::CreateParams(TCreateParams& Params) {
    EnsureSystemClasses();
    inherited::CreateParams(Params);
    CreateSubClass(Params, PROGRESS_CLASS);
    if (FOrientation == pbVertical) Params.Style |= PBS_VERTICAL;
    if (FSmooth) Params.Style |= PBS_SMOOTH;
    if (FStyle == pbstMarquee) Params.Style |= PBS_MARQUEE;
}

// The range goes in before the position, since the window clamps the position to its current
// range. The state is sent as an offset from PBST_NORMAL.
void TProgressBar::CreateWnd() {
    inherited::CreateWnd();
    HWND h = Handle();
    SendMessage(h, PBM_SETRANGE32, WPARAM(FMin), LPARAM(FMax));
    SendMessage(h, PBM_SETSTEP, WPARAM(FStep), 0);
    SendMessage(h, PBM_SETPOS, WPARAM(FPosition), 0);
    SendMessage(h, PBM_SETSTATE, WPARAM(PBST_NORMAL + FState), 0);
    if (FStyle == pbstMarquee) SendMessage(h, PBM_SETMARQUEE, TRUE, LPARAM(FMarqueeInterval));
}

// With a window, the window is the source of the position, because PBM_STEPIT and the control
// itself move it without updating FPosition.
int TProgressBar::Position() const {
    if (HandleAllocated()) return int(SendMessage(Handle_(), PBM_GETPOS, 0, 0));
    return FPosition;
}

// Outside streaming, raising Min above Max drags Max along: Min 0, Max 100, SetMin(150) gives Max
// 150 and Position 150. While streaming Max is left as is, and clamping against max(FMin, FMax)
// keeps the bounds in order for std::clamp.
void TProgressBar::SetMin(int Value) {
    if (FMin == Value) return;
    FMin = Value;
    if (FMax < FMin && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) FMax = FMin;
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETRANGE32, WPARAM(FMin), LPARAM(FMax));
}

// Mirror of SetMin: with Min 0, SetMax(-5) outside streaming makes Min -5 and clamps Position to
// -5.
void TProgressBar::SetMax(int Value) {
    if (FMax == Value) return;
    FMax = Value;
    if (FMin > FMax && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) FMin = FMax;
    FPosition = std::clamp(FPosition, std::min(FMin, FMax), FMax);
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETRANGE32, WPARAM(FMin), LPARAM(FMax));
}

// Clamping takes the bounds in either order, so Min 0, Max 100, SetPosition(130) stores 100.
void TProgressBar::SetPosition(int Value) {
    bool loading = ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
    // While streaming, Min and Max may come after Position: keep the value as written.
    FPosition = loading ? Value : std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETPOS, WPARAM(FPosition), 0);
}

// No range check: any step, negative or zero, is stored and sent.
void TProgressBar::SetStep(int Value) {
    FStep = Value;
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETSTEP, WPARAM(Value), 0);
}

// With a window, the control steps and wraps the position itself and the field is then read back.
void TProgressBar::StepIt() {
    if (HandleAllocated()) {
        SendMessage(Handle(), PBM_STEPIT, 0, 0);
        FPosition = Position();
        return;
    }
    // Without a window the step wraps past Max: Min 0, Max 100, Position 95, Step 10 gives 105,
    // then 0 + 5 = 5. A negative step does not wrap: Position 3, Step -10 gives -7, clamped to 0.
    int next = FPosition + FStep;
    if (next > FMax) next = FMin + (next - FMax);
    FPosition = std::clamp(next, FMin, std::max(FMin, FMax));
}

// Goes through SetPosition, so the result is clamped except while streaming.
void TProgressBar::StepBy(int Delta) { SetPosition(Position() + Delta); }

// The position is saved from the old window before RecreateWnd so CreateWnd can send it to the new
// one; the same holds for SetSmooth and SetStyle.
void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    FPosition = Position();
    RecreateWnd();
}

void TProgressBar::SetSmooth(bool Value) {
    if (FSmooth == Value) return;
    FSmooth = Value;
    FPosition = Position();
    RecreateWnd();
}

void TProgressBar::SetStyle(TProgressBarStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    FPosition = Position();
    RecreateWnd();
}

// The interval is always stored but only sent in marquee style; switching to marquee recreates the
// window and CreateWnd sends it then.
void TProgressBar::SetMarqueeInterval(int Value) {
    FMarqueeInterval = Value;
    if (FStyle == pbstMarquee && HandleAllocated()) SendMessage(Handle(), PBM_SETMARQUEE, TRUE, LPARAM(Value));
}

// No equality check: the state is sent on every call while a window exists.
void TProgressBar::SetState(TProgressBarState Value) {
    FState = Value;
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETSTATE, WPARAM(PBST_NORMAL + Value), 0);
}


// ---------------------------------------------------------------------------------------------
// TTabSheet
PUBLISHED(TTabSheet) {
    // PageIndex is streamed only for sheets whose tab is visible.
    b.property(u"Caption", &TTabSheet::CaptionProp, &TTabSheet::SetCaptionProp);
    b.property(u"ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).defaultValue(-1);
    b.property(u"PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).stored(&TTabSheet::TabVisible);
    b.property(u"TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).defaultValue(true);
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
}

// Sheets start hidden; the page control's ShowActive makes only the active sheet visible.
TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                     csParentBackground};
    FVisible = false;
    FColor = clBtnFace;
}

// Leaving the page control removes this sheet from its list, so the control keeps no pointer to a
// freed sheet.
TTabSheet::~TTabSheet() {
    if (FPageControl) FPageControl->RemovePage(this);
}

// Being parented to a page control is what registers a sheet. Moving between controls unregisters
// from the old one before joining the new one, and parenting to anything else leaves it in none.
void TTabSheet::SetParent(TWinControl* AParent) {
    inherited::SetParent(AParent);
    auto* pc = dynamic_cast<TPageControl*>(AParent);
    if (pc != FPageControl) {
        if (FPageControl) FPageControl->RemovePage(this);
        if (pc) pc->InsertPage(this);
    }
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

// A sheet's page index is its position in the control's page list, found by a linear search.
int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    auto& v = FPageControl->FPages;
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}

// Out-of-range targets are clamped: with 3 pages, SetPageIndex(7) moves the sheet to 2. Erasing
// first leaves one slot fewer, and the clamped index still fits the insert.
void TTabSheet::SetPageIndex(int Value) {
    if (!FPageControl) return;
    auto& v = FPageControl->FPages;
    int cur = PageIndex();
    Value = std::clamp(Value, 0, int(v.size()) - 1);
    if (cur == Value) return;
    v.erase(v.begin() + cur);
    v.insert(v.begin() + Value, this);
    FPageControl->UpdateTabs();
}

// Counts only visible tabs before this sheet, matching the order UpdateTabs inserts them: with A
// visible, B hidden, C visible, C's tab index is 1 and B's is -1.
int TTabSheet::TabIndex() const {
    if (!FPageControl || !FTabVisible) return -1;
    int n = 0;
    for (TTabSheet* p : FPageControl->FPages) {
        if (p == this) return n;
        if (p->FTabVisible) ++n;
    }
    return -1;
}

// Hiding or showing a tab rebuilds every tab, since later tabs' indexes shift.
void TTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value) return;
    FTabVisible = Value;
    if (FPageControl) FPageControl->UpdateTabs();
}

// The image index is part of each tab item, so the tabs are rebuilt.
void TTabSheet::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    if (FPageControl) FPageControl->UpdateTabs();
}

// The tabs are rebuilt only after the inherited handling, so Caption() already returns the new
// text.
void TTabSheet::Dispatch(TMessage& M) {
    if (M.Msg == CM_TEXTCHANGED) {
        inherited::Dispatch(M);
        if (FPageControl) FPageControl->UpdateTabs();
        return;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TPageControl
PUBLISHED(TPageControl) {
    b.property(u"ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"Images", &TPageControl::Images, &TPageControl::SetImages);
    b.property(u"MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine).defaultValue(false);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
    b.property(u"Style", &TPageControl::Style, &TPageControl::SetStyle).defaultValue(tsTabs);
    b.property(u"OnChange", &TPageControl::OnChange);
    b.property(u"OnChanging", &TPageControl::OnChanging);
    // TabStop defaults to true because the constructor turns it on.
    b.redeclare(u"TabStop").defaultValue(true);
}

// The image helper sends TCM_SETIMAGELIST, and list changes reach ImageListChange.
TPageControl::TPageControl(TComponent* AOwner)
    : TWinControl(AOwner), FImages(this, TCM_SETIMAGELIST, TNotifyEvent(this, &TPageControl::ImageListChange)) {
    FControlStyle = {csDoubleClicks, csOpaque};
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

// Clears each sheet's back-pointer, so a sheet destroyed later does not call RemovePage on a freed
// control.
TPageControl::~TPageControl() {
    for (TTabSheet* p : FPages) p->FPageControl = nullptr;
}

// WS_CLIPCHILDREN keeps the tab window's painting out of the sheets' areas.
void TPageControl::CreateParams(TCreateParams& Params) {
    EnsureSystemClasses();
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_TABCONTROL);
    Params.Style |= WS_CLIPCHILDREN;
    if (FMultiLine) Params.Style |= TCS_MULTILINE;
    if (FStyle == tsButtons) Params.Style |= TCS_BUTTONS;
    else if (FStyle == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
}

// A new window has no tabs: the image list goes first so the tabs' image indexes refer to it, then
// the tabs are rebuilt.
void TPageControl::CreateWnd() {
    inherited::CreateWnd();
    FImages.SendToWindow();
    UpdateTabs();
}

void TPageControl::SetMultiLine(bool Value) {
    if (FMultiLine == Value) return;
    FMultiLine = Value;
    RecreateWnd();
}

void TPageControl::SetStyle(TTabStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    RecreateWnd();
}

// Without a window the row count is taken as 1.
int TPageControl::RowCount() const {
    return HandleAllocated() ? int(SendMessage(Handle_(), TCM_GETROWCOUNT, 0, 0)) : 1;
}

// Images change the tabs' sizes and so the room left for the pages.
void TPageControl::ImageListChange(TObject*) {
    Realign();
    Invalidate();
}

// New sheets go at the end. Outside streaming the first sheet becomes active; otherwise ShowActive
// keeps the new sheet hidden unless it is the active one, and while streaming the ActivePage
// property chooses it.
void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    Page->FPageControl = this;
    UpdateTabs();
    if (!FActivePage && !ComponentState().Contains(csReading) && !ComponentState().Contains(csLoading))
        SetActivePage(Page);
    else
        ShowActive();
}

// The successor is found before erasing, while Page still has a position. A page that finds itself
// (the only candidate) leaves no successor. If Page was not active, next is the current active
// page and SetActivePage returns at once.
void TPageControl::RemovePage(TTabSheet* Page) {
    TTabSheet* next = Page == FActivePage ? FindNextPage(Page, true, true) : FActivePage;
    if (next == Page) next = nullptr;
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    Page->FPageControl = nullptr;
    if (Page == FActivePage) FActivePage = nullptr;
    UpdateTabs();
    // While the control is being destroyed no other page is activated.
    if (next && !ComponentState().Contains(csDestroying)) SetActivePage(next);
}

// The window's tabs mirror the visible sheets.
void TPageControl::UpdateTabs() {
    if (!HandleAllocated()) return;
    HWND h = Handle();
    SendMessage(h, TCM_DELETEALLITEMS, 0, 0);
    int n = 0;
    for (TTabSheet* p : FPages) {
        if (!p->FTabVisible) continue;
        String text = p->Caption();
        TCITEMW it{TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, 0, 0, text.data(), 0, p->FImageIndex, LPARAM(p)};
        SendMessage(h, TCM_INSERTITEM, WPARAM(n++), reinterpret_cast<LPARAM>(&it));
    }
    SendMessage(h, TCM_SETCURSEL, WPARAM(FActivePage ? FActivePage->TabIndex() : -1), 0);
    // More or fewer tabs may take another row.
    Realign();
}

// The input Rect is replaced by the client rectangle, so the result never depends on the caller's
// value.
void TPageControl::AdjustClientRect(TRect& Rect) {
    Rect = ClientRect();
    // Without a window the display area is the same inset the tab class uses.
    if (HandleAllocated()) SendMessage(Handle_(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&Rect));
    else Rect = TRect(Rect.Left + 2, Rect.Top + 24, Rect.Right - 2, Rect.Bottom - 2);
}

// Every sheet, active or not, gets the same display area, so switching pages needs no new layout.
void TPageControl::AlignControls(TControl* AControl, TRect& Rect) {
    TRect display = ClientRect();
    AdjustClientRect(display);
    for (TTabSheet* p : FPages) p->SetBounds(display.Left, display.Top, display.Width(), display.Height());
    inherited::AlignControls(AControl, Rect);
}

// Forwards removals to the image helper, which ignores any component that is not its list.
void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove) FImages.Removed(AComponent);
}

void TPageControl::SetImages(TCustomImageList* Value) { FImages.SetList(Value); }

// With no active page every sheet ends hidden. The active sheet is aligned before being shown so
// it appears at its final size.
void TPageControl::ShowActive() {
    for (TTabSheet* p : FPages)
        if (p != FActivePage && p->Visible()) p->SetVisible(false);
    if (FActivePage) {
        Realign();
        FActivePage->SetVisible(true);
        FActivePage->BringToFront();
    }
}

// A sheet of another control is ignored; null hides every sheet. This does not ask OnChanging or
// fire OnChange; only SelectNextPage and tab clicks do.
void TPageControl::SetActivePage(TTabSheet* Page) {
    if (Page && Page->FPageControl != this) return;
    if (Page == FActivePage) return;
    // The focus leaves a hidden page for the page control itself.
    TCustomForm* form = GetParentForm(this);
    // The focus moves before the old page is hidden, so it does not stay on a control that is
    // about to be hidden.
    if (form && FActivePage && form->ActiveControl() && FActivePage->IsParentOf(form->ActiveControl()) && CanFocus())
        SetFocus();
    FActivePage = Page;
    ShowActive();
    if (HandleAllocated()) SendMessage(Handle(), TCM_SETCURSEL, WPARAM(Page ? Page->TabIndex() : -1), 0);
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// Any index outside the page list clears the active page.
void TPageControl::SetActivePageIndex(int Value) {
    if (Value < 0 || Value >= int(FPages.size())) SetActivePage(nullptr);
    else SetActivePage(FPages[std::size_t(Value)]);
}

int TPageControl::TabIndex() const { return FActivePage ? FActivePage->TabIndex() : -1; }

// Hidden sheets have tab index -1 and never match, so negative or unknown values change nothing.
void TPageControl::SetTabIndex(int Value) {
    for (TTabSheet* p : FPages)
        if (p->TabIndex() == Value && Value >= 0) {
            SetActivePage(p);
            return;
        }
}

// A null or unknown CurPage starts the search so that forward begins at index 0 and backward at
// the last page. With 3 pages and CurPage at 2, forward yields page 0.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
    if (FPages.empty()) return nullptr;
    int n = int(FPages.size());
    int start = CurPage ? int(std::find(FPages.begin(), FPages.end(), CurPage) - FPages.begin()) : -1;
    if (start < 0 || start >= n) start = GoForward ? n - 1 : 0;
    int i = start;
    // The loop visits all n pages, CurPage last, so a page that is the only candidate returns
    // itself.
    for (int k = 0; k < n; ++k) {
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* p = FPages[std::size_t(i)];
        if (!CheckTabVisible || p->FTabVisible) return p;
    }
    return nullptr;
}

// Asks OnChanging before switching and fires OnChange only after an actual switch.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TTabSheet* p = FindNextPage(FActivePage, GoForward, CheckTabVisible);
    if (p && p != FActivePage && CanChange()) {
        SetActivePage(p);
        Change();
    }
}

// Handlers veto by setting allow to false.
bool TPageControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    if (OnChange) OnChange(this);
}

void TPageControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // The notification header comes in LParam.
    case CN_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(M.LParam);
        if (nm->code == TCN_SELCHANGING) {
            // A nonzero result stops the tab window from switching, so a veto from OnChanging
            // keeps the current tab.
            M.Result = CanChange() ? 0 : 1;
            return;
        }
        if (nm->code == TCN_SELCHANGE) {
            // The window's selected tab index is turned back into a sheet through the sheets'
            // TabIndex.
            SetTabIndex(int(SendMessage(Handle(), TCM_GETCURSEL, 0, 0)));
            Change();
            return;
        }
        break;
    }
    case CM_DIALOGKEY:
        // Ctrl+Tab and Ctrl+Shift+Tab turn the pages while the focus is on or inside the control.
        if (M.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && HandleAllocated() &&
            (GetFocus() == Handle() || IsChild(Handle(), GetFocus()))) {
            // GetKeyState's sign bit shows a held key: Ctrl must be down, and Shift held turns
            // backward. Result 1 marks the key as handled.
            SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
            M.Result = 1;
            return;
        }
        break;
    case CN_CTLCOLORSTATIC: M.Result = 0; return;
    // Reports the background as erased, leaving the painting to the window.
    case WM_ERASEBKGND: M.Result = 1; return;
    default: break;
    }
    inherited::Dispatch(M);
}


// ---------------------------------------------------------------------------------------------
// THeaderSection
PUBLISHED(THeaderSection) {
    b.property(u"Alignment", &THeaderSection::Alignment, &THeaderSection::SetAlignment).defaultValue(taLeftJustify);
    b.property(u"AllowClick", &THeaderSection::AllowClick, &THeaderSection::SetAllowClick).defaultValue(true);
    b.property(u"AutoSize", &THeaderSection::AutoSize, &THeaderSection::SetAutoSize).defaultValue(false);
    b.property(u"ImageIndex", &THeaderSection::ImageIndex, &THeaderSection::SetImageIndex).defaultValue(-1);
    b.property(u"MaxWidth", &THeaderSection::MaxWidth, &THeaderSection::SetMaxWidth).defaultValue(10000);
    b.property(u"MinWidth", &THeaderSection::MinWidth, &THeaderSection::SetMinWidth).defaultValue(0);
    b.property(u"Style", &THeaderSection::Style, &THeaderSection::SetStyle).defaultValue(hsText);
    b.property(u"Text", &THeaderSection::Text, &THeaderSection::SetText);
    b.property(u"Width", &THeaderSection::Width, &THeaderSection::SetWidth).defaultValue(50);
}

THeaderSection::THeaderSection(TCollection* Collection) : TCollectionItem(Collection) {}

// Copies fields directly, so no clamping or per-setter notification runs, and reports one change
// for this item.
void THeaderSection::Assign(TPersistent* Source) {
    if (auto* o = dynamic_cast<THeaderSection*>(Source)) {
        FText = o->FText;
        FMinWidth = o->FMinWidth;
        FMaxWidth = o->FMaxWidth;
        FWidth = o->FWidth;
        FAlignment = o->FAlignment;
        FImageIndex = o->FImageIndex;
        FStyle = o->FStyle;
        FAllowClick = o->FAllowClick;
        FAutoSize = o->FAutoSize;
        Changed(false);
        return;
    }
    inherited::Assign(Source);
}

void THeaderSection::SetText(const String& Value) {
    if (FText == Value) return;
    FText = Value;
    Changed(false);
}
// Clamped to [MinWidth, max(MinWidth, MaxWidth)]: with Min 20 and Max 100, SetWidth(150) stores
// 100 and SetWidth(5) stores 20.
void THeaderSection::SetWidth(int Value) {
    Value = std::clamp(Value, FMinWidth, std::max(FMinWidth, FMaxWidth));
    if (FWidth == Value) return;
    FWidth = Value;
    // Widths move every later section.
    Changed(true);
}
// Negative minimums become 0. Max is raised to match, then the width is re-clamped: Width 50,
// SetMinWidth(80) makes Width 80.
void THeaderSection::SetMinWidth(int Value) {
    FMinWidth = std::max(0, Value);
    if (FMaxWidth < FMinWidth) FMaxWidth = FMinWidth;
    SetWidth(FWidth);
}
// Max never drops below Min, and the width is re-clamped to the new bound.
void THeaderSection::SetMaxWidth(int Value) {
    FMaxWidth = std::max(FMinWidth, Value);
    SetWidth(FWidth);
}
void THeaderSection::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Changed(false);
}
void THeaderSection::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Changed(false);
}
void THeaderSection::SetStyle(THeaderSectionStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed(false);
}
void THeaderSection::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    Changed(true);
}

// Sums the widths of the sections before this one: with widths 50, 70 and 40, the third's Left is
// 120. Outside a collection it is 0. Extra room given to an auto-sized section is not included.
int THeaderSection::Left() const {
    int x = 0;
    auto* c = static_cast<THeaderSections*>(Collection());
    if (!c) return 0;
    for (int i = 0; i < c->Count() && c->Items(i) != this; ++i) x += c->Items(i)->Width();
    return x;
}

// ---------------------------------------------------------------------------------------------
// THeaderSections
IMPLEMENT_CLASS(THeaderSections)

THeaderSections::THeaderSections(THeaderControl* HeaderControl)
    : TOwnedCollection(HeaderControl, THeaderSection::StaticClass()), FHeaderControl(HeaderControl) {}

// Every change, to one item or all, rebuilds all of the header's items.
void THeaderSections::Update(TCollectionItem*) { FHeaderControl->UpdateSections(); }

// ---------------------------------------------------------------------------------------------
// THeaderControl
PUBLISHED(THeaderControl) {
    b.property(u"DragReorder", &THeaderControl::DragReorder, &THeaderControl::SetDragReorder).defaultValue(false);
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"FullDrag", &THeaderControl::FullDrag, &THeaderControl::SetFullDrag).defaultValue(true);
    b.property(u"HotTrack", &THeaderControl::HotTrack, &THeaderControl::SetHotTrack).defaultValue(false);
    b.property(u"Images", &THeaderControl::Images, &THeaderControl::SetImages);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
    b.property(u"Sections", &THeaderControl::Sections, &THeaderControl::SetSections);
    b.property(u"Style", &THeaderControl::Style, &THeaderControl::SetStyle).defaultValue(hsButtons);
    b.property(u"OnDrawSection", &THeaderControl::OnDrawSection);
    b.property(u"OnSectionClick", &THeaderControl::OnSectionClick);
    b.property(u"OnSectionDrag", &THeaderControl::OnSectionDrag);
    b.property(u"OnSectionResize", &THeaderControl::OnSectionResize);
    b.property(u"OnSectionTrack", &THeaderControl::OnSectionTrack);
    b.redeclare(u"Align").defaultValue(alTop);
}

// The sections collection is named Sections for name paths, and one canvas is reused for each
// owner-drawn section.
THeaderControl::THeaderControl(TComponent* AOwner)
    : TWinControl(AOwner), FImages(this, HDM_SETIMAGELIST, TNotifyEvent(this, &THeaderControl::ImageListChange)) {
    FSections = std::make_unique<THeaderSections>(this);
    FSections->SetPropName(u"Sections");
    FCanvas = std::make_unique<TCanvas>();
    FControlStyle = {csDoubleClicks, csOpaque};
    SetBounds(0, 0, 250, 17);
    SetAlign(alTop);
}

THeaderControl::~THeaderControl() = default;

// Buttons style and flat style exclude each other; drag, hot tracking and full drag are creation
// styles.
void THeaderControl::CreateParams(TCreateParams& Params) {
    EnsureSystemClasses();
    inherited::CreateParams(Params);
    CreateSubClass(Params, WC_HEADER);
    Params.Style |= HDS_HORZ;
    if (FStyle == hsButtons) Params.Style |= HDS_BUTTONS;
    else Params.Style |= HDS_FLAT;
    if (FHotTrack) Params.Style |= HDS_HOTTRACK;
    if (FDragReorder) Params.Style |= HDS_DRAGDROP;
    if (FFullDrag) Params.Style |= HDS_FULLDRAG;
}

// Like the page control: image list first, then a fresh set of items, since a new window has none.
void THeaderControl::CreateWnd() {
    inherited::CreateWnd();
    FImages.SendToWindow();
    UpdateSections();
}

// Images do not change the header's size, so a repaint is enough.
void THeaderControl::ImageListChange(TObject*) { Invalidate(); }

// Items are deleted at index 0 until none remain, then inserted in collection order so window
// index i is section i.
void THeaderControl::UpdateSections() {
    if (!HandleAllocated()) return;
    HWND h = Handle();
    while (SendMessage(h, HDM_GETITEMCOUNT, 0, 0) > 0) SendMessage(h, HDM_DELETEITEM, 0, 0);
    // An auto-sized last section takes what room is left.
    int total = 0;
    for (int i = 0; i < FSections->Count(); ++i) total += FSections->Items(i)->Width();
    for (int i = 0; i < FSections->Count(); ++i) {
        THeaderSection* sec = FSections->Items(i);
        int width = sec->Width();
        // Only an auto-sized last section grows, and only when the client is wider than the total:
        // widths 50, 70 and 40 in a 250-pixel client give the last one 130.
        if (sec->AutoSize() && i == FSections->Count() - 1 && ClientWidth() > total)
            width += ClientWidth() - total;
        String text = sec->Text();
        // Owner-drawn sections are painted in CN_DRAWITEM through DrawSection.
        int fmt = sec->Style() == hsOwnerDraw ? HDF_OWNERDRAW : HDF_STRING;
        if (sec->ImageIndex() >= 0) fmt |= HDF_IMAGE;
        fmt |= sec->Alignment() == taRightJustify ? HDF_RIGHT : sec->Alignment() == taCenter ? HDF_CENTER : HDF_LEFT;
        HDITEMW hi{HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_IMAGE, width, text.data(), nullptr, 0, fmt,
                   LPARAM(sec), sec->ImageIndex(), 0};
        SendMessage(h, HDM_INSERTITEM, WPARAM(i), reinterpret_cast<LPARAM>(&hi));
    }
    Invalidate();
}

void THeaderControl::SetHotTrack(bool Value) {
    if (FHotTrack == Value) return;
    FHotTrack = Value;
    RecreateWnd();
}
void THeaderControl::SetStyle(THeaderStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    RecreateWnd();
}
void THeaderControl::SetDragReorder(bool Value) {
    if (FDragReorder == Value) return;
    FDragReorder = Value;
    RecreateWnd();
}
void THeaderControl::SetFullDrag(bool Value) {
    if (FFullDrag == Value) return;
    FFullDrag = Value;
    RecreateWnd();
}
void THeaderControl::SetImages(TCustomImageList* Value) { FImages.SetList(Value); }
void THeaderControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove) FImages.Removed(AComponent);
}

// Without a handler the section is only filled with the canvas brush, which CN_DRAWITEM sets to
// clBtnFace.
void THeaderControl::DrawSection(THeaderSection* Section, const TRect& Rect, bool Pressed) {
    if (OnDrawSection) OnDrawSection(this, Section, Rect, Pressed);
    else FCanvas->FillRect(Rect);
}
void THeaderControl::SectionClick(THeaderSection* Section) {
    if (OnSectionClick) OnSectionClick(this, Section);
}
void THeaderControl::SectionResize(THeaderSection* Section) {
    if (OnSectionResize) OnSectionResize(this, Section);
}
void THeaderControl::SectionTrack(THeaderSection* Section, int Width, TSectionTrackState State) {
    if (OnSectionTrack) OnSectionTrack(this, Section, Width, State);
}
// Handlers veto a drag by setting allow to false.
bool THeaderControl::SectionDrag(THeaderSection* FromSection, THeaderSection* ToSection) {
    bool allow = true;
    if (OnSectionDrag) OnSectionDrag(this, FromSection, ToSection, allow);
    return allow;
}

void THeaderControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_NOTIFY: {
        auto* nm = reinterpret_cast<NMHEADERW*>(M.LParam);
        // Notifications for items beyond the sections get a result of 0 and no event.
        THeaderSection* sec =
            nm->iItem >= 0 && nm->iItem < FSections->Count() ? FSections->Items(nm->iItem) : nullptr;
        M.Result = 0;
        if (!sec) return;
        switch (nm->hdr.code) {
        case HDN_BEGINTRACK: SectionTrack(sec, sec->Width(), tsTrackBegin); return;
        case HDN_TRACK:
        case HDN_ENDTRACK: {
            // The dragged width is clamped and written back into the notification's item, so the
            // window uses it: with Min 20, dragging to 10 gives 20.
            int w = std::clamp(nm->pitem->cxy, sec->MinWidth(), std::max(sec->MinWidth(), sec->MaxWidth()));
            nm->pitem->cxy = w;
            bool end = nm->hdr.code == HDN_ENDTRACK;
            SectionTrack(sec, w, end ? tsTrackEnd : tsTrackMove);
            if (end) {
                // The window keeps its own item; the section follows without a rebuild.
                FSections->BeginUpdate();
                sec->SetWidth(w);
                FSections->EndUpdate();
                SectionResize(sec);
            }
            return;
        }
        case HDN_ITEMCLICK:
            if (sec->AllowClick()) SectionClick(sec);
            return;
        // A result of 1 refuses to start a drag when DragReorder is off.
        case HDN_BEGINDRAG: M.Result = FDragReorder ? 0 : 1; return;
        case HDN_ENDDRAG: {
            int order = nm->pitem ? nm->pitem->iOrder : -1;
            // The drop position arrives as a display order; HDM_ORDERTOINDEX turns it into an item
            // index, which matches the section index.
            int to = order >= 0 ? int(SendMessage(Handle(), HDM_ORDERTOINDEX, WPARAM(order), 0)) : -1;
            THeaderSection* target = to >= 0 && to < FSections->Count() ? FSections->Items(to) : nullptr;
            // The sections' order is the truth: move the section and rebuild, never the window alone.
            if (target && target != sec && SectionDrag(sec, target)) sec->SetIndex(target->Index());
            // Result 1 refuses the window's own reorder, whether or not the section moved.
            M.Result = 1;
            return;
        }
        default: return;
        }
    }
    case CN_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
        // The canvas is bound to the item's DC only for this drawing and detached after, and item
        // IDs past the sections are skipped.
        if (di->itemID < UINT(FSections->Count())) {
            FCanvas->SetHandle(di->hDC);
            FCanvas->Font()->Assign(Font());
            FCanvas->Brush()->SetColor(clBtnFace);
            DrawSection(FSections->Items(int(di->itemID)), di->rcItem, (di->itemState & ODS_SELECTED) != 0);
            FCanvas->SetHandle(nullptr);
        }
        M.Result = 1;
        return;
    }
    case WM_SIZE:
        inherited::Dispatch(M);
        // An auto-sized last section depends on the client width, so it is rebuilt after the
        // inherited resize handling.
        if (FSections->Count() && FSections->Items(FSections->Count() - 1)->AutoSize()) UpdateSections();
        return;
    case WM_ERASEBKGND: M.Result = 1; return;
    default: break;
    }
    inherited::Dispatch(M);
}

// The comma expression registers these four control classes during static initialization, before
// any stream can name them.
static const bool gComCtrlsRegistered =
    (RegisterClasses({TProgressBar::StaticClass(), TPageControl::StaticClass(), TTabSheet::StaticClass(),
                      THeaderControl::StaticClass()}),
     true);
