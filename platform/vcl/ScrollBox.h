/*
 * Declares a scrolling container that owns two TControlScrollBar objects through unique_ptr, one
 * horizontal and one vertical. Each bar keeps its own Range, Position, Visible and Increment, and
 * reaches its container through a back pointer. The two classes are friends, so the container's
 * UpdateScrollBars and CalcAutoRange and the bar's private Update, ControlSize and ScrollMessage
 * can reach each other's state. TScrollBox adds a border style and exposes Color through a getter
 * and setter pair.
 */
#pragma once
// Scrolling containers on the window's own scroll bars: children move with the scroll
// position; with AutoScroll the range follows the children's extent.

#include "vcl/Controls.h"

class TScrollingWinControl;

class TControlScrollBar : public TPersistent {
    DECLARE_CLASS(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(TScrollingWinControl* AControl, bool Vertical);
    void Assign(TPersistent* Source) override;

    int Range() const { return FRange; }
    void SetRange(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int Increment() const { return FIncrement; }
    // Values below 1 are raised to 1, so a step of 0 or -5 is stored as 1.
    void SetIncrement(int Value) { FIncrement = std::max(1, Value); }
    bool IsScrollBarVisible() const;
    // A hidden bar reports 0 whatever FPosition holds, so FPosition 40 with FVisible false gives
    // 0.
    int ScrollPos() const { return FVisible ? FPosition : 0; }
    bool Vertical() const { return FVertical; }

private:
    friend class TScrollingWinControl;
    int ControlSize() const; // the client extent along the bar
    void Update();
    void ScrollMessage(TMessage& M);
    TScrollingWinControl* FControl;
    bool FVertical;
    int FRange = 0;
    int FPosition = 0;
    bool FVisible = true;
    int FIncrement = 8;
    bool FShown = false;
};

class TScrollingWinControl : public TWinControl {
    DECLARE_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    ~TScrollingWinControl() override;
    void Dispatch(TMessage& Message) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;

    TControlScrollBar* HorzScrollBar() const { return FHorz.get(); }
    // Value's settings are copied with Assign into the bar already owned, and Value itself is not
    // adopted, so HorzScrollBar keeps returning the same object. SetVertScrollBar works the same
    // way.
    void SetHorzScrollBar(TControlScrollBar* Value) { FHorz->Assign(Value); }
    TControlScrollBar* VertScrollBar() const { return FVert.get(); }
    void SetVertScrollBar(TControlScrollBar* Value) { FVert->Assign(Value); }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);
    // Moves every child by the given offset (the scroll bars' positions moved the other way).
    void ScrollBy(int DeltaX, int DeltaY);
    void ScrollInView(TControl* AControl);

protected:
    void CreateWnd() override;
    void AlignControl(TControl* AControl) override;
    void UpdateScrollBars();
    void CalcAutoRange();

private:
    friend class TControlScrollBar;
    std::unique_ptr<TControlScrollBar> FHorz;
    std::unique_ptr<TControlScrollBar> FVert;
    bool FAutoScroll = true;
    bool FUpdatingScrollBars = false;
};

class TScrollBox : public TScrollingWinControl {
    DECLARE_CLASS(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* AOwner);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void PaintWindow(HDC DC) override;

private:
    TBorderStyle FBorderStyle = bsSingle;
};
