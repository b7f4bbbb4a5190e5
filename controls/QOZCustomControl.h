#pragma once
// The windowed base of the library's controls: theme mode, transparency over the container's
// background and the background chain for transparent children.

#include "controls/QOZControl.h"
#include "controls/intfQOZBackGround.h"
#include "controls/intfQOZControlPosSize.h"
#include "graphics/QOZFaceController.h"

#include <memory>

class TChangeLink;
class TCustomImageList;
class TFont;
class TQOZ3DCaption;
class TQOZBevel;
class TQOZBitmapEffectObject;
class TQOZFillObject;

class TQOZCustomControl : public TQOZBaseCustomControl,
                          public IQOZBackground,
                          public IQOZControlPosSize,
                          public IQOZFaceController {
    DECLARE_CLASS(TQOZCustomControl, TQOZBaseCustomControl)
public:
    explicit TQOZCustomControl(TComponent* AOwner);
    ~TQOZCustomControl() override;

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // Theme mode.
    TQOZThemeMode ThemeMode() const { return FThemeMode; }
    void SetThemeMode(TQOZThemeMode Value);
    bool ThemeGlobalMode() const { return FThemeGlobalMode; }
    void SetThemeGlobalMode(bool Value);
    bool ParentThemeMode() const { return FParentThemeMode; }
    void SetParentThemeMode(bool Value);
    // The mode the control paints in now: parent's, application's or own, as theming allows.
    TQOZThemeMode UseThemeMode();
    bool IsThemed() { return UseThemeMode() != ttmNone; }
    // Legacy switch read from old streams.
    bool CtlXP() const { return FThemeMode == ttmPlatform; }
    void SetCtlXP(bool Value);

    // Transparency.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    void SetParentBackground(bool Value) override;
    bool IsNotOpaque() const { return !FControlStyle.Contains(csOpaque); }
    bool BackFXPass() const { return FFwdBackFX; }
    void SetPassBackFX(bool Value);
    TQOZBitmapEffectObject* BackFX() const { return FBackFX; }
    void SetBackFXObject(TQOZBitmapEffectObject* Value);
    virtual TQOZBitmapEffectObject* GetBackFX();

    virtual bool GetTransparent();
    virtual TColor GetBackColor();
    virtual bool CheckOptimized();
    virtual bool GetEmpty() { return true; }

    // IQOZBackground.
    TBitmap* BackBitmap() override;
    bool BackBitmapCheck() override;
    bool BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word Flags) override;
    bool isTransparentSet() override { return FTransparent; }
    TPoint BackMapPoint(const TPoint& Pt) override { return Pt; }
    HPALETTE BackBitmapPalette() override;
    void BackUpdate() override;
    TControl* BackControl(Integer Index) override { return Controls(Index); }
    Integer BackControlCount() override { return ControlCount(); }

    // Flat borders, focus and mouse state.
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool MouseAbove() const { return FMouseAbove; }
    void ForceMouseAbove() { FMouseAbove = true; }
    // Paint sources: what the control paints with. The face controller answers first, for the
    // control's state now; without one (or where it gives nothing) the control's own settings
    // apply, or none where the control has no such setting.
    virtual TFont* GetFont();
    virtual TQOZ3DCaption* GetFont3D();
    virtual bool GetCtlXP();
    virtual TQOZFillObject* GetFillObject();
    virtual TQOZBevel* GetBevel();
    virtual bool GetBorderCtl3D();
    virtual bool GetReadOnly() { return false; }
    virtual void DrawThemeBevel(TQOZThemeMode Mode, TCanvas* Canvas, const TRect& Rect);
    TNotifyEvent OnAfterEnter;
    TNotifyEvent OnAfterExit;

    // Face controller. The fc* answers are the control's own state, never the controller's.
    TQOZFaceController* FaceController() const { return FFaceController; }
    void SetFaceController(TQOZFaceController* Value);
    bool fcGetFocused() override { return Focused(); }
    bool fcGetMouseAbove() override { return FMouseAbove; }
    bool fcGetTransparent() override { return FTransparent; }
    bool fcGetCtlXP() override { return FThemeMode == ttmPlatform; }
    bool fcGetBorderCtl3D() override { return Ctl3D(); }
    bool fcGetEnabled() override { return Enabled(); }
    TColor fcGetBackColor() override { return Color(); }
    void fcSetFaceController(TQOZFaceController* Value) override { SetFaceController(Value); }

    // Run-time moving and sizing.
    bool AllowMoving() const { return FAllowMove; }
    void SetAllowMoving(bool Value) { FAllowMove = Value; }
    bool AllowSizing() const { return FAllowSize; }
    void SetAllowSizing(bool Value) { FAllowSize = Value; }
    bool ControlLocked() const { return FLocked; }
    void SetControlLocked(bool Value) { FLocked = Value; }
    bool SizeGrip() const { return FShowGrip; }
    void SetShowGrip(bool Value);
    TNotifyEvent OnMove;
    void GetMoveRect(TRect& Rect) override;
    virtual void GetSizeRect(TRect& Rect);
    bool get_AllowMoving() override { return FAllowMove; }
    void set_AllowMoving(bool Value) override { FAllowMove = Value; }
    bool get_AllowSizing() override { return FAllowSize; }
    void set_AllowSizing(bool Value) override { FAllowSize = Value; }
    bool get_ControlLocked() override { return FLocked; }
    void set_ControlLocked(bool Value) override { FLocked = Value; }
    void set_OnMove(const TNotifyEvent& Value) override { OnMove = Value; }
    TNotifyEvent get_OnMove() override { return OnMove; }

    // Image-list link.
    TCustomImageList* ImageList() const { return FImageList; }
    virtual void SetImageList(TCustomImageList* Value);
    Integer ImageIndex() const { return FIndex; }
    void SetImageIndex(Integer Value) { SetIndex(0, Value); }
    Integer ListIndex() const { return FListIndex; }
    void SetListIndex(Integer Value) { SetIndex(1, Value); }
    bool IsImageListStored() const;
    virtual bool IMLEmpty();
    virtual void GetIMLChange(TObject* Sender);

    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void DoEnter() override;
    void DoExit() override;
    void MouseEnter() override;
    void MouseExit() override;
    virtual void DoMove();
    virtual void DoFlatChanged() {}
    // Draws the raised border (focused or hovered) and the flat one.
    virtual void RestoreBorderFront();
    virtual void RestoreBorderBack();
    bool Entered() const { return FEntered; }
    void SetEntered(bool Value);
    Byte BorderSensitivity() const { return FBorderSense; }
    void SetBorderSensitivity(Byte Value) { FBorderSense = Value; }
    bool AutoBringToFront() const { return FAutoBring; }
    void SetAutoBringToFront(bool Value) { FAutoBring = Value; }
    // Index 0 ImageIndex, 1 ListIndex; negative values are ignored.
    void SetIndex(int Index, Integer Value);

    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    virtual void DoThemeChanged();
    virtual void DoForwardBackFX() {}
    virtual void FillControl();
    void DrawDashedFrame();
    // Re-evaluates the platform's opaque style; answers whether it flipped.
    bool CheckOpaqueState();

    bool FFwdBackFX = false;
    bool FTransparent = false;
    bool FThemeGlobalMode = false;
    TQOZThemeMode FThemeMode = ttmPlatform;
    bool FParentThemeMode = true;
    TQOZBitmapEffectObject* FBackFX = nullptr; // owned
    bool FAutoBring = true;
    bool FInternalMouseAbove = false;
    bool FMouseAbove = false;
    bool FEntered = false;
    bool FFlat = false;
    TCustomImageList* FImageList = nullptr;
    Integer FIndex = 0;
    Integer FListIndex = 0;
    bool FAllowMove = false;
    bool FAllowSize = false;
    bool FShowGrip = false;
    bool FMoving = false;
    bool FLocked = false;
    Byte FBorderSense = 4;
    TQOZFaceController* FFaceController = nullptr;

private:
    void DropBackFXBuffer();
    bool SwapImageList(TCustomImageList* Value);
    void WMNCHitTest(TMessage& M);
    void NotifyStateChanged();
    // Tells the controller once per entry and exit, and repaints in the state's look.
    void InternalMouseAbove(bool Value);
    void PaintClassicBorder(bool Front);
    std::unique_ptr<TChangeLink> FChangeLink;
    void WMEraseBkgnd(TWMEraseBkgnd& M);
    void WMSize(TWMSize& M);
    void WMMove(TMessage& M);
};
