/*
 * Publishes the back panel's streamed properties with their defaults, registers the class during
 * static initialization, and makes the panel paint its own background.
 */
#include "controls/QOZBackPanel.h"

PUBLISHED(TQOZBackPanel) {
    b.property(u"Color", &TQOZBackPanel::ColorProp, &TQOZBackPanel::SetColorProp)
        .defaultValue(clBtnFace)
        .typeName(u"TColor");
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentBackground", &TQOZBackPanel::ParentBackgroundProp, &TQOZBackPanel::SetParentBackgroundProp)
        .defaultValue(false);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(false);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
}

static const bool kBackPanelRegistered = [] {
    RegisterClasses({TQOZBackPanel::StaticClass()});
    return true;
}();

TQOZBackPanel::TQOZBackPanel(TComponent* AOwner) : TQOZCustomParentPanel(AOwner) {
    // Opaque, and not drawing its parent's background, which matches the ParentBackground default
    // of false.
    FControlStyle.Include(csOpaque);
    FControlStyle.Exclude(csParentBackground);
}
