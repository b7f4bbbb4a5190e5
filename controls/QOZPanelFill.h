#pragma once
// The panel fill placed on forms.

#include "controls/QOZCustomPanelFill.h"

class TQOZPanelFill : public TQOZCustomPanelFill {
    DECLARE_CLASS(TQOZPanelFill, TQOZCustomPanelFill)
public:
    explicit TQOZPanelFill(TComponent* AOwner);

    // Streaming accessors of the platform's properties.
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }
    bool ParentBackgroundProp() const { return ParentBackground(); }
    void SetParentBackgroundProp(bool Value) { SetParentBackground(Value); }
    String CaptionProp() { return Caption(); }
    void SetCaptionProp(const String& Value) { SetText(Value); }
};
