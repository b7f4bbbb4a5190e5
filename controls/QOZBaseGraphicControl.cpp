/*
 * Adds theme mode, transparency, an image-list link and a background-effect object to the base
 * control. Changes from the image list (through FChangeLink) and from the effect object (through
 * its OnChange) both land in GetChange, which does nothing during an update, loading, reading or
 * destruction and otherwise calls InvalidateControl. That either invalidates a transparent control
 * so its parent repaints behind it, or paints an opaque, visible one straight onto its canvas.
 * Dispatch routes the theme messages and CM_TRANSPARENTCHANGED before the inherited handler, and
 * FUpdateCount holds repaints back until EndUpdate brings it to zero.
 */
#include "controls/QOZBaseGraphicControl.h"

#include "controls/QOZControl.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCont.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZBaseGraphicControl) {
    b.property(u"ThemeMode", &TQOZBaseGraphicControl::ThemeMode, &TQOZBaseGraphicControl::SetThemeMode)
        .defaultValue(ttmNone);
    b.property(u"ThemeGlobalMode", &TQOZBaseGraphicControl::ThemeGlobalMode,
               &TQOZBaseGraphicControl::SetThemeGlobalMode)
        .defaultValue(false);
    b.property(u"Transparent", &TQOZBaseGraphicControl::Transparent, &TQOZBaseGraphicControl::SetTransparent)
        .defaultValue(true);
    // ImageList is streamed only when IsImageListStored allows it.
    b.property(u"ImageList", &TQOZBaseGraphicControl::ImageList, &TQOZBaseGraphicControl::SetImageList)
        .stored(&TQOZBaseGraphicControl::IsImageListStored);
    b.property(u"ImageIndex", &TQOZBaseGraphicControl::ImageIndex, &TQOZBaseGraphicControl::SetImageIndex)
        .defaultValue(0);
    b.property(u"ListIndex", &TQOZBaseGraphicControl::ListIndex, &TQOZBaseGraphicControl::SetListIndex)
        .defaultValue(0);
}

TQOZBaseGraphicControl::TQOZBaseGraphicControl(TComponent* AOwner)
    : TQOZBaseControl(AOwner), FChangeLink(std::make_unique<TChangeLink>()) {
    FControlStyle.Exclude(csOpaque);
    FControlStyle.Include(csReplicatable);
    // FBackFX has no owner; the destructor deletes it.
    FBackFX = new TQOZBitmapEffectObject(nullptr);
    FChangeLink->OnChange = TNotifyEvent(this, &TQOZBaseGraphicControl::GetIMLChange);
    FBackFX->SetOnChange(TNotifyEvent(this, &TQOZBaseGraphicControl::GetChange));
    // Sets a 30 x 30 default size and keeps the current position.
    SetBounds(Left(), Top(), 30, 30);
}

TQOZBaseGraphicControl::~TQOZBaseGraphicControl() {
    // Both change handlers are cleared first, so no callback reaches a control that is being
    // destroyed.
    FChangeLink->OnChange = TNotifyEvent();
    FBackFX->SetOnChange(TNotifyEvent());
    delete FBackFX;
    FChangeLink.reset(); // leaves the list it is registered with
}

HRESULT TQOZBaseGraphicControl::QueryInterface(const TGUID& IID, void** Obj) {
    if (IID == IQOZBackground::IID) {
        // S_OK is returned even when Obj is null.
        if (Obj) *Obj = static_cast<IQOZBackground*>(this);
        return S_OK;
    }
    return TQOZBaseControl::QueryInterface(IID, Obj);
}

void TQOZBaseGraphicControl::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    QOZDefineRootProperties(Filer, FImageList, TEvent<TCustomImageList*>(this, &TQOZBaseGraphicControl::SetImageList),
                            TEvent<bool>(this, &TQOZBaseGraphicControl::SetCtlXP));
}

// Updates and repaints -------------------------------------------------------------------------

void TQOZBaseGraphicControl::EndUpdate(bool Repaint) {
    --FUpdateCount;
    // Only the outermost EndUpdate repaints: with the count at 2, the first call leaves 1 and does
    // nothing, and the second reaches 0 and repaints if Repaint is true.
    if (FUpdateCount == 0 && Repaint) GetChange(nullptr);
}

void TQOZBaseGraphicControl::GetChange(TObject*) {
    const TComponentState s = ComponentState();
    if (IsUpdating() || s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying)) return;
    InvalidateControl();
}

void TQOZBaseGraphicControl::InvalidateControl() {
    TWinControl* parent = Parent();
    // Without a parent that has a window handle, there is nothing to paint on.
    if (IsUpdating() || !parent || !parent->HandleAllocated()) return;
    if (FTransparent) {
        Invalidate(); // the parent repaints what lies behind
        return;
    }
    // An invisible control must not draw itself over its parent.
    if (!Visible()) return;
    Paint();
    // Releases the canvas's device context after the direct paint, so it is not held between
    // calls.
    static_cast<TControlCanvas*>(Canvas())->FreeHandle();
}

// Theme mode -----------------------------------------------------------------------------------

TQOZThemeMode TQOZBaseGraphicControl::UseThemeMode() {
    return QOZResolveThemeMode(this, FThemeMode, FParentThemeMode, FThemeGlobalMode);
}

void TQOZBaseGraphicControl::SetThemeMode(TQOZThemeMode Value) {
    if (FThemeMode == Value) return;
    FThemeMode = Value;
    // While global mode is on, the control's own setting is not the one in effect, so no repaint
    // is needed.
    if (!FThemeGlobalMode) DoThemeChanged();
}

void TQOZBaseGraphicControl::SetThemeGlobalMode(bool Value) {
    if (FThemeGlobalMode == Value) return;
    FThemeGlobalMode = Value;
    DoThemeChanged();
}

void TQOZBaseGraphicControl::SetCtlXP(bool Value) {
    // CtlXP maps to ttmPlatform or ttmNone, and the mode changes only when the value differs.
    if (Value != CtlXP()) SetThemeMode(Value ? ttmPlatform : ttmNone);
}

void TQOZBaseGraphicControl::DoThemeChanged() {
    // The own setting decides, not the effective mode.
    if (FThemeMode != ttmNone) Invalidate();
}

// Transparency ---------------------------------------------------------------------------------

void TQOZBaseGraphicControl::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    FTransparent = Value;
    // Dispatch handles this message and repaints the control if it is visible.
    Perform(CM_TRANSPARENTCHANGED, 0, 0);
}

void TQOZBaseGraphicControl::DisableTransMode() {
    // Unlike SetTransparent, this sends no message, so nothing is repainted.
    FTransparent = false;
    FControlStyle.Include(csOpaque);
}

bool TQOZBaseGraphicControl::CheckOptimized() { return FTransparent && QOZBackBitmapCheck(this); }

// Bounds ---------------------------------------------------------------------------------------

void TQOZBaseGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The old bounds are read before the inherited call so the change can be classified. A move
    // from (0,0) to (10,0) at the same size sets only bcPos.
    const int l = Left(), t = Top(), w = Width(), h = Height();
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    TQOZBoundsChangeStates states;
    if (l != Left() || t != Top()) states.Include(bcPos);
    if (w != Width() || h != Height()) states.Include(bcSize);
    // No event fires while the control is loading or when nothing changed.
    if (!states.Empty() && !ComponentState().Contains(csLoading)) BoundsChange(states);
}

void TQOZBaseGraphicControl::BoundsChange(TQOZBoundsChangeStates States) {
    if (OnBoundsChange) OnBoundsChange(this, States);
}

void TQOZBaseGraphicControl::SetBackFX(TQOZBitmapEffectObject* Value) { FBackFX->Assign(Value); }

void TQOZBaseGraphicControl::GetScreenRect(const TRect& Rect, TRect& Result) {
    const TPoint tl = ClientToScreen(TPoint(Rect.Left, Rect.Top));
    const TPoint br = ClientToScreen(TPoint(Rect.Right, Rect.Bottom));
    Result = TRect(tl.X, tl.Y, br.X, br.Y);
}

// Image-list link ------------------------------------------------------------------------------

bool TQOZBaseGraphicControl::SwapImageList(TCustomImageList* Value) {
    return QOZSwapImageList(this, FChangeLink.get(), FImageList, Value);
}

void TQOZBaseGraphicControl::SetImageList(TCustomImageList* Value) {
    // Repaints only when the swap reports that the list changed.
    if (SwapImageList(Value)) GetIMLChange(nullptr);
}

void TQOZBaseGraphicControl::SetIndex(int Index, Integer Value) {
    // Index 0 edits FIndex, which accepts -1; any other Index edits FListIndex, which stays at 0
    // or above. SetIndex(0, -1) is taken, and SetIndex(1, -1) is ignored.
    Integer& field = Index == 0 ? FIndex : FListIndex;
    if (Value < (Index == 0 ? -1 : 0) || field == Value) return;
    field = Value;
    if (FImageList) GetIMLChange(nullptr);
}

// Stored only when a list is set and QOZIsGlobalIdent reports false for it.
bool TQOZBaseGraphicControl::IsImageListStored() const { return FImageList && !QOZIsGlobalIdent(FImageList); }

bool TQOZBaseGraphicControl::IMLEmpty() { return !QOZIMLIsValidItem(FImageList, FListIndex, FIndex); }

void TQOZBaseGraphicControl::GetIMLChange(TObject* Sender) { GetChange(Sender); }

void TQOZBaseGraphicControl::Loaded() {
    inherited::Loaded();
    // Repaints after loading if the helper reports that the image list was resolved.
    if (QOZImageListResolvedOnLoad(FImageList)) GetIMLChange(nullptr);
}

void TQOZBaseGraphicControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    // Clearing the link stops the control from referring to a component that is being removed.
    if (AComponent == FImageList) SetImageList(nullptr);
    QOZEffectListRemoved(this, FBackFX, AComponent);
}

// Background -----------------------------------------------------------------------------------

bool TQOZBaseGraphicControl::BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word) {
    // Copies a Dest-sized area from the back bitmap at the mapped point; the result is true even
    // when there is no bitmap.
    if (TBitmap* bmp = BackBitmap()) {
        const TPoint at = BackMapPoint(SrcPt);
        Canvas->CopyRect(Dest, bmp->Canvas(), TRect(at.X, at.Y, at.X + Dest.Width(), at.Y + Dest.Height()));
    }
    return true;
}

TPoint TQOZBaseGraphicControl::BackMapPoint(const TPoint& Pt) {
    TPoint result = Pt;
    // Without a back bitmap the point is returned unchanged.
    if (BackBitmapCheck()) QOZBackMapPoint(this, Pt, result);
    return result;
}

void TQOZBaseGraphicControl::BackUpdate() {
    // An invisible control skips everything, including dropping the effect buffer.
    if (!Visible()) return;
    if (!ComponentState().Contains(csLoading) && CheckOptimized()) GetChange(nullptr);
    FBackFX->DestroyBuffer();
}

void TQOZBaseGraphicControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_QOZTHEMECHANGED: DoThemeChanged(); return;
    case WM_THEMECHANGED:
        if (!ComponentState().Contains(csDesigning)) DoThemeChanged();
        // Result is set to 1 even at design time. These three messages return before the inherited
        // handler, so it never sees them.
        M.Result = 1;
        return;
    case CM_TRANSPARENTCHANGED:
        if (Visible()) InvalidateControl();
        return;
    default: break;
    }
    inherited::Dispatch(M);
}
