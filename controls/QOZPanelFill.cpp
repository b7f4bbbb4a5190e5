/*
 * Registers TQOZPanelFill for streaming and publishes the platform properties through its accessor
 * pairs, with Color defaulting to clBtnFace.
 */
#include "controls/QOZPanelFill.h"

PUBLISHED(TQOZPanelFill) {
    b.property(u"Caption", &TQOZPanelFill::CaptionProp, &TQOZPanelFill::SetCaptionProp);
    b.property(u"Color", &TQOZPanelFill::ColorProp, &TQOZPanelFill::SetColorProp)
        .defaultValue(clBtnFace)
        .typeName(u"TColor");
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentBackground", &TQOZPanelFill::ParentBackgroundProp, &TQOZPanelFill::SetParentBackgroundProp)
        .defaultValue(false);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(false);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
}

// Registration runs during static initialisation of this unit.
static const bool kPanelFillRegistered = [] {
    RegisterClasses({TQOZPanelFill::StaticClass()});
    return true;
}();

TQOZPanelFill::TQOZPanelFill(TComponent* AOwner) : TQOZCustomPanelFill(AOwner) {
    // Opaque and not using the parent's background, matching ParentBackground's published default
    // of false.
    FControlStyle.Include(csOpaque);
    FControlStyle.Exclude(csParentBackground);
    SetThemeMode(ttmPlatform);
}
