#pragma once
// The bevel panel placed on forms. In the bevel's window mode under a theme or style it trades
// the platform's border for a one-pixel themed frame.

#include "controls/QOZCustomBevelPanel.h"

class TQOZSimplePanel : public TQOZCustomBevelPanel {
    DECLARE_CLASS(TQOZSimplePanel, TQOZCustomBevelPanel)
public:
    explicit TQOZSimplePanel(TComponent* AOwner);

    void Dispatch(TMessage& Message) override;

    // Streaming accessors of the platform's properties.
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }
    bool ParentBackgroundProp() const { return ParentBackground(); }
    void SetParentBackgroundProp(bool Value) { SetParentBackground(Value); }

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;

private:
    bool WindowsModeThemed();
    void PaintThemedBorder();
};
