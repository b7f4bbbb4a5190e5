#pragma once
// The root of the library's non-windowed controls: mouse enter/exit events for enabled
// controls and the design-time frame.

#include "core/QOZClass.h"
#include "vcl/Controls.h"

class TQOZBaseControl : public TGraphicControl, public IQOZComponent {
    DECLARE_CLASS(TQOZBaseControl, TGraphicControl)
public:
    explicit TQOZBaseControl(TComponent* AOwner);

    virtual bool GetEmpty() { return true; }
    Integer getQOZPackage() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    const String& About() const { return FAbout; }
    void SetAbout(const String& Value) { FAbout = Value; }

    // Ours, not the platform's: they fire for enabled controls only, never at design time.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;

protected:
    // The platform calls these after its own CM_MOUSEENTER / CM_MOUSELEAVE handling.
    void MouseEnter() override;
    void MouseLeave() override;
    virtual void MouseExit();
    void Paint() override;
    void DrawDashedFrame();
    void FillControl();

private:
    String FAbout;
};
