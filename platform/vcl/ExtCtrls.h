/*
 * Declares TCustomPanel, a bevelled container with a caption, TPanel as its concrete class, and
 * TTimer. The panel's Prop wrappers route inherited accessors through TCustomPanel members so that
 * its property list can publish them.
 */
#pragma once
// Panels and timers.

#include "vcl/Controls.h"

// The bevel kinds are declared with the controls but only panels publish them.
REGISTER_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)

class TCustomPanel : public TCustomControl {
    DECLARE_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* AOwner);
    void AdjustClientRect(TRect& Rect) override;
    void Dispatch(TMessage& Message) override;

    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    // The wrappers from here down forward to inherited members unchanged; they exist so the
    // PUBLISHED block can bind them as TCustomPanel members.
    int BorderWidthProp() const { return BorderWidth(); }
    void SetBorderWidthProp(int Value) { SetBorderWidth(Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool FullRepaint() const { return FFullRepaint; }
    // Only stores the flag; CreateParams reads it when the window is next created.
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
    bool ParentBackgroundProp() const { return ParentBackground(); }
    void SetParentBackgroundProp(bool Value) { SetParentBackground(Value); }
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    // The initial values here match the defaultValue entries in the PUBLISHED block of
    // ExtCtrls.cpp; change both together.
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    // SetBevelWidth keeps this at 1 or more.
    int FBevelWidth = 1;
    TBorderStyle FBorderStyle = bsNone;
    TAlignment FAlignment = taCenter;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    bool FShowCaption = true;
    bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
    DECLARE_CLASS(TPanel, TCustomPanel)
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// A timer on a window timer of its own hidden window: OnTimer runs from the message loop.
class TTimer : public TComponent {
    DECLARE_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    void Loaded() override;

    TNotifyEvent OnTimer;

protected:
    // Called for each WM_TIMER while enabled; the base version calls OnTimer when it is assigned.
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(TMessage& Msg);
    // Stays null only if AllocateHWnd fails; UpdateTimer and the destructor do nothing without it.
    HWND FWindowHandle = nullptr;
    // In milliseconds; 0 keeps the timer stopped even while Enabled is true.
    Cardinal FInterval = 1000;
    bool FEnabled = true;
};
