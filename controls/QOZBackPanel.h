#pragma once
// The parent panel placed on forms.

#include "controls/QOZCustomParentPanel.h"

class TQOZBackPanel : public TQOZCustomParentPanel {
    DECLARE_CLASS(TQOZBackPanel, TQOZCustomParentPanel)
public:
    explicit TQOZBackPanel(TComponent* AOwner);

    // Streaming accessors of the platform's properties.
    TColor ColorProp() const { return Color(); }
    void SetColorProp(TColor Value) { SetColor(Value); }
    bool ParentBackgroundProp() const { return ParentBackground(); }
    void SetParentBackgroundProp(bool Value) { SetParentBackground(Value); }
};
