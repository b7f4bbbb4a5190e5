/*
 * Declares the speed button, the layout and state enums registered by name, and the property
 * accessors that the published list in Buttons.cpp binds to. The getters read the private fields
 * directly. Each setter, defined in Buttons.cpp, ignores an unchanged value and then repaints or
 * notifies the group.
 */
#pragma once
// Speed buttons: graphic buttons with a glyph, grouped so that one of a group stays down.

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

// Where the glyph sits relative to the caption. Left and right lay out horizontally; top and
// bottom lay out vertically.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
REGISTER_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
// bsDisabled is never stored in FState. Paint substitutes it only while the control is disabled.
REGISTER_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
using TNumGlyphs = int;

class TSpeedButton : public TGraphicControl {
    DECLARE_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    void Click() override;
    void Dispatch(TMessage& Message) override;

    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetCaption(Value); }
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Drawn state: up, pressed while held, down, or down by its group.
    TButtonState State() const { return FState; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void UpdateExclusive();

private:
    // Owned strip of NumGlyphs equal-width cells. Its OnChange repaints the button.
    std::unique_ptr<TBitmap> FGlyph;
    // Kept between 1 and 4 by both setters.
    int FNumGlyphs = 1;
    // 0 means ungrouped, which keeps Down false.
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    TButtonLayout FLayout = blGlyphLeft;
    // -1 centres the content; any other value is the offset from the leading edge along the layout
    // axis.
    int FMargin = -1;
    int FSpacing = 4;
    bool FTransparent = true;
    // Set by a left-button press on an enabled button and cleared on release. Move and up events
    // are ignored while it is false.
    bool FDragging = false;
    bool FMouseInControl = false;
    TButtonState FState = bsUp;
};
