#pragma once
// The windowed base of the library's controls: theme mode, transparency over the container's
// background and the background chain for transparent children.

#include "controls/QOZControl.h"
#include "controls/intfQOZBackGround.h"

class TQOZBitmapEffectObject;

class TQOZCustomControl : public TQOZBaseCustomControl, public IQOZBackground {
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
    virtual TQOZBitmapEffectObject* GetBackFX() { return FBackFX; }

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

    void Dispatch(TMessage& Message) override;

protected:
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

private:
    void DropBackFXBuffer();
    void WMEraseBkgnd(TWMEraseBkgnd& M);
    void WMSize(TWMSize& M);
    void WMMove(TMessage& M);
};
