/*
 * Declares the button, label, static-text and scroll-bar controls and the enumerations their
 * properties take, each enum registered by name right after it. TButtonControl gives the windowed
 * buttons a pair of virtual checked hooks that report unchecked and ignore writes. The check box
 * answers those hooks from its three-way state, and the radio button answers them from its own
 * flag. TCustomButton adds the dialog roles Default, Cancel and ModalResult. TCustomLabel is a
 * graphic control that paints its caption through TextFlags and DoDrawText, while
 * TCustomStaticText is a windowed control. TScrollBar sends every change to Min, Max or Position
 * through SetParams along with the other two current values.
 */
#pragma once
// The button family and labels on the system BUTTON and STATIC classes: push buttons, check
// boxes, radio buttons, group boxes, labels (graphic) and static text (windowed).

#include "vcl/Controls.h"
#include "vcl/Forms.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
REGISTER_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
enum TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };
REGISTER_ENUM(TButtonStyle, bsPushButton, bsCommandLink, bsSplitButton)
enum TTextLayout { tlTop, tlCenter, tlBottom };
REGISTER_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
REGISTER_ENUM(TEllipsisPosition, epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis)
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };
REGISTER_ENUM(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)

// Base of the window-class buttons: keeps OnClick quiet while the state is set from code that
// must not look like a user's click.
class TButtonControl : public TWinControl {
    DECLARE_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* AOwner);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    void Dispatch(TMessage& Message) override;

protected:
    // Code that holds only a TButtonControl can read and set either kind of button through this
    // pair: TCustomCheckBox maps it to its state and TRadioButton to FChecked.
    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool) {}
    bool FClicksDisabled = false;
    bool FWordWrap = false;
    void CreateParams(TCreateParams& Params) override;
    void CNCtlColor(TMessage& M);
};

class TCustomButton : public TButtonControl {
    DECLARE_CLASS(TCustomButton, TButtonControl)
public:
    explicit TCustomButton(TComponent* AOwner);
    void Click() override;
    void Dispatch(TMessage& Message) override;
    virtual void SetButtonStyle(bool ADefault);

    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    // Cancel and ModalResult are only stored here, while SetDefault is out of line and can do more
    // than store the flag.
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle Value);
    const String& CommandLinkHint() const { return FCommandLinkHint; }
    void SetCommandLinkHint(const String& Value);
    bool ElevationRequired() const { return FElevationRequired; }
    void SetElevationRequired(bool Value);
    // True while the button is the one Enter presses (the focused button, or the default one).
    bool Active() const { return FActive; }

    TNotifyEvent OnDropDownClick;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    bool FDefault = false;
    bool FCancel = false;
    bool FActive = false;
    TModalResult FModalResult = mrNone;
    TButtonStyle FStyle = bsPushButton;
    String FCommandLinkHint;
    bool FElevationRequired = false;
};

class TButton : public TCustomButton {
    DECLARE_CLASS(TButton, TCustomButton)
public:
    explicit TButton(TComponent* AOwner) : TCustomButton(AOwner) {}
    // CaptionProp and SetCaptionProp only forward to the inherited Caption and SetCaption; every
    // class below that has a caption repeats the same pair.
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }
};

class TCustomCheckBox : public TButtonControl {
    DECLARE_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    // Only cbChecked reads as checked, so a box whose State is cbGrayed reports Checked as false.
    bool Checked() const { return FState == cbChecked; }
    // Setting false always lands on cbUnchecked and never on cbGrayed, so a grayed box set to
    // false becomes unchecked; true gives cbChecked.
    void SetCheckedProp(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }

protected:
    virtual void Toggle();
    // The base hooks go through Checked and SetCheckedProp, so both paths share FState.
    bool GetChecked() const override { return Checked(); }
    void SetChecked(bool Value) override { SetCheckedProp(Value); }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    // Check boxes and radio buttons start right-justified, while labels and static text start
    // left-justified.
    TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
    DECLARE_CLASS(TCheckBox, TCustomCheckBox)
public:
    explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
    DECLARE_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

    bool Checked() const { return FChecked; }
    // Property writes go through the virtual SetChecked, so an override of SetChecked also sees
    // them, while GetChecked reads FChecked directly.
    void SetCheckedProp(bool Value) { SetChecked(Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }

protected:
    bool GetChecked() const override { return FChecked; }
    void SetChecked(bool Value) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};

// A group box frames its children with an etched line and its caption; it paints itself so
// that children sit on its own background.
class TCustomGroupBox : public TCustomControl {
    DECLARE_CLASS(TCustomGroupBox, TCustomControl)
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    void AdjustClientRect(TRect& Rect) override;
    void Dispatch(TMessage& Message) override;
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
    DECLARE_CLASS(TGroupBox, TCustomGroupBox)
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

class TCustomLabel : public TGraphicControl {
    DECLARE_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
    void SetEllipsisPosition(TEllipsisPosition Value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    // The AutoSizeProp pair forwards to AutoSize and SetAutoSize; because SetAutoSize is
    // overridden here, property writes reach the label's own version.
    bool AutoSizeProp() const { return AutoSize(); }
    void SetAutoSizeProp(bool Value) { SetAutoSize(Value); }
    void SetAutoSize(bool Value) override;

protected:
    void Paint() override;
    void AdjustBounds();
    // The DrawText flags for the current settings.
    UINT TextFlags() const;
    // Rect is taken by non-const reference, so a call may change the caller's rectangle.
    void DoDrawText(HDC DC, TRect& Rect, UINT Flags);
    void Loaded() override;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    // Labels start opaque.
    bool FTransparent = false;
    // Accelerator characters show by default, in both the label and static text.
    bool FShowAccelChar = true;
    TEllipsisPosition FEllipsisPosition = epNone;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
    DECLARE_CLASS(TLabel, TCustomLabel)
public:
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

class TCustomStaticText : public TWinControl {
    DECLARE_CLASS(TCustomStaticText, TWinControl)
public:
    explicit TCustomStaticText(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TStaticBorderStyle Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    TAlignment FAlignment = taLeftJustify;
    TStaticBorderStyle FBorderStyle = sbsNone;
    bool FShowAccelChar = true;
    // Static text starts transparent, unlike the label.
    bool FTransparent = true;
    TWinControl* FFocusControl = nullptr;
};

class TStaticText : public TCustomStaticText {
    DECLARE_CLASS(TStaticText, TCustomStaticText)
public:
    explicit TStaticText(TComponent* AOwner) : TCustomStaticText(AOwner) {}
};

enum TScrollBarKind { sbHorizontal, sbVertical };
REGISTER_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
REGISTER_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
              scEndScroll)
using TScrollEvent = TEvent<TObject*, TScrollCode, int&>;

// A scroll bar control on the SCROLLBAR class: the control moves its own position from the
// codes the window reports, offering each move to OnScroll first.
class TScrollBar : public TWinControl {
    DECLARE_CLASS(TScrollBar, TWinControl)
public:
    explicit TScrollBar(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    // Position, minimum and maximum are all set through this one call; each setter below passes
    // the two values it leaves alone, so SetMax(50) becomes SetParams(FPosition, FMin, 50).
    void SetParams(int APosition, int AMin, int AMax);

    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    int Min() const { return FMin; }
    void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
    int Max() const { return FMax; }
    void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
    int Position() const { return FPosition; }
    void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
    int PageSize() const { return FPageSize; }
    // PageSize has its own out-of-line setter and does not go through SetParams.
    void SetPageSize(int Value);
    int SmallChange() const { return FSmallChange; }
    // SmallChange and LargeChange are only stored here; both start at 1.
    void SetSmallChange(int Value) { FSmallChange = Value; }
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int Value) { FLargeChange = Value; }

    TNotifyEvent OnChange;
    // The handler gets the scroll code and the position as int&, so it can change the value the
    // bar is left with.
    TScrollEvent OnScroll;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void Change();
    // ScrollPos is passed by reference, matching OnScroll, so an override can adjust it as well.
    virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
    void DoScroll(TMessage& M);
    void UpdateWindowInfo();
    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0;
    // The default range is 0 to 100, with position 0 and page size 0.
    int FMax = 100;
    int FPosition = 0;
    int FPageSize = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
};
