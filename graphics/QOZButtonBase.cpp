// Button vocabulary routines and the glyph-and-text layouts.
#include "graphics/QOZButtonBase.h"

#include "vcl/Filer.h"

PUBLISHED(TQOZGlyphTextLayout) {
    // No declared default: a plain layout always writes its alignment.
    b.property(u"Alignment", &TQOZGlyphTextLayout::Alignment, &TQOZGlyphTextLayout::SetAlignment).noDefault();
    // A newly created layout puts the text to the right of the glyph.
    b.property(u"AlignText2Glyph", &TQOZGlyphTextLayout::AlignText2Glyph, &TQOZGlyphTextLayout::SetAlignText2Glyph)
        .defaultValue(taRight);
    b.property(u"OffsetX", &TQOZGlyphTextLayout::OffsetX, &TQOZGlyphTextLayout::SetOffsetX).defaultValue(0);
    b.property(u"OffsetY", &TQOZGlyphTextLayout::OffsetY, &TQOZGlyphTextLayout::SetOffsetY).defaultValue(0);
    b.property(u"Spacing", &TQOZGlyphTextLayout::Spacing, &TQOZGlyphTextLayout::SetSpacing).defaultValue(2);
}

PUBLISHED(TQOZButtonLayout) {
    // The button layout's stored default is agCenter, which matches the constructor's
    // SetAlignment(agCenter), so a centred button layout does not write its alignment.
    b.redeclare(u"Alignment").defaultValue(agCenter);
    b.property(u"Arrow", &TQOZButtonLayout::Arrow, &TQOZButtonLayout::SetArrow).defaultValue(false);
    b.property(u"ArrowColor", &TQOZButtonLayout::ArrowColor, &TQOZButtonLayout::SetArrowColor)
        .defaultValue(clBlack)
        .typeName(u"TColor");
    b.property(u"ArrowIndent", &TQOZButtonLayout::ArrowIndent, &TQOZButtonLayout::SetArrowIndent).defaultValue(3);
    b.property(u"ArrowPosition", &TQOZButtonLayout::ArrowPosition, &TQOZButtonLayout::SetArrowPosition)
        .defaultValue(apRightText);
    b.property(u"ArrowSize", &TQOZButtonLayout::ArrowSize, &TQOZButtonLayout::SetArrowSize).defaultValue(3);
}

// Index 0 is the empty string; indexes 1 and 2 name the two normal button styles.
const Char* const TQOZNormalBtnStyleString[3] = {u"", u"nbsWin31", u"nbsWin40"};

// Three legacy XP identifiers map onto current styles and set aXP; for example, "ubsWinXPTool"
// gives ubsExplorer with aXP true. Any other identifier is looked up by enum name and leaves aXP
// as the caller set it.
void QOZButtonReadExtStyle(TReader* Reader, TQOZUserButtonStyle& aExtStyle, bool& aXP) {
    String ident = Reader->ReadIdent();
    if (ident == u"ubsWinXP") {
        aExtStyle = ubsWin40;
        aXP = true;
    } else if (ident == u"ubsWinXPCombo") {
        aExtStyle = ubsCombo;
        aXP = true;
    } else if (ident == u"ubsWinXPTool") {
        aExtStyle = ubsExplorer;
        aXP = true;
    } else {
        int v = GetEnumValue(QozEnumInfo(static_cast<TQOZUserButtonStyle*>(nullptr)), ident);
        // An identifier that is neither legacy nor an enum name stops the read with EReadError.
        if (v < 0) throw EReadError(u"Invalid property value");
        aExtStyle = TQOZUserButtonStyle(v);
    }
}

bool QOZIsXPToolButton(TQOZUserButtonStyle Style) {
    switch (Style) {
    // Only these eight styles count as XP tool buttons; every other style gives false.
    case ubsOrvane: case ubsOrvaneFlat: case ubsFlat: case ubsNavigator: case ubsExplorer: case ubsExplorerColored:
    case ubsOffice: case ubsOfficeTransp: return true;
    default: return false;
    }
}

// The bevel width depends only on the style and ignores the state: 3 for ubsWin31, 2 for the six
// listed styles, and 1 for all others.
int QOZGetButtonBevel(TQOZUserButtonStyle Style, TQOZButtonState) {
    switch (Style) {
    case ubsWin31: return 3;
    case ubsWin40: case ubsOrvane: case ubsOrvaneFlat: case ubsNavigator: case ubsIntegrated: case ubsWin40Ext: return 2;
    default: return 1;
    }
}

// ---------------------------------------------------------------------------------------------

TQOZGlyphTextLayout::TQOZGlyphTextLayout(TPersistent* AOwner) : TQOZObject(AOwner) {}

// Like every setter here, it calls Change only when the value actually changes, so setting the
// same value raises no notification.
void TQOZGlyphTextLayout::SetAlignment(TQOZAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Change();
}

void TQOZGlyphTextLayout::SetAlignText2Glyph(TQOZTextArrange Value) {
    if (FAlignText2Glyph == Value) return;
    FAlignText2Glyph = Value;
    Change();
}

void TQOZGlyphTextLayout::SetSpacing(Integer Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Change();
}

void TQOZGlyphTextLayout::SetOffset(int Index, Integer Value) {
    // Index 0 selects OffsetX; any other index selects OffsetY.
    Integer& field = Index == 0 ? FOffsetX : FOffsetY;
    if (field == Value) return;
    field = Value;
    Change();
}

void TQOZGlyphTextLayout::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZGlyphTextLayout*>(Source)) {
        // The fields are copied directly, bypassing the setters, so a single Change follows all
        // five.
        FAlignText2Glyph = src->FAlignText2Glyph;
        FOffsetX = src->FOffsetX;
        FOffsetY = src->FOffsetY;
        FSpacing = src->FSpacing;
        FAlignment = src->FAlignment;
        Change();
        return;
    }
    inherited::Assign(Source);
}

// The layout contributes no text to the set string.
String TQOZGlyphTextLayout::GetSetStr() { return String(); }

// An owner is not passed on: the button layout's Owner stays empty.
TQOZButtonLayout::TQOZButtonLayout(TPersistent*) : TQOZGlyphTextLayout(nullptr) {
    // Sets agCenter as the button layout's starting alignment, which matches its published
    // default.
    SetAlignment(agCenter);
}

void TQOZButtonLayout::SetArrow(bool Value) {
    if (FArrow == Value) return;
    FArrow = Value;
    Change();
}

void TQOZButtonLayout::SetArrowColor(TColor Value) {
    if (FArrowColor == Value) return;
    FArrowColor = Value;
    Change();
}

void TQOZButtonLayout::SetInteger(int Index, Integer Value) {
    // Only index 0, ArrowIndent, is handled; calls with any other index do nothing.
    if (Index != 0 || FArrowIndent == Value) return;
    FArrowIndent = Value;
    Change();
}

void TQOZButtonLayout::SetArrowPosition(TQOZArrowPosition Value) {
    if (FArrowPosition == Value) return;
    FArrowPosition = Value;
    Change();
}

void TQOZButtonLayout::SetArrowSize(TQOZDDArrowSize Value) {
    if (FArrowSize == Value) return;
    FArrowSize = Value;
    Change();
}

void TQOZButtonLayout::Assign(TPersistent* Source) {
    if (Source == this) return;
    auto* src = dynamic_cast<TQOZButtonLayout*>(Source);
    if (!src) {
        inherited::Assign(Source);
        return;
    }
    // The five inherited setters each call Change on a difference, and BeginUpdate and
    // EndUpdate(true) enclose those calls.
    BeginUpdate();
    SetAlignment(src->Alignment());
    SetAlignText2Glyph(src->AlignText2Glyph());
    SetOffsetX(src->OffsetX());
    SetOffsetY(src->OffsetY());
    SetSpacing(src->Spacing());
    // The arrow fields are copied directly, without their setters or their Change calls.
    FArrow = src->FArrow;
    FArrowIndent = src->FArrowIndent;
    FArrowPosition = src->FArrowPosition;
    FArrowColor = src->FArrowColor;
    FArrowSize = src->FArrowSize;
    EndUpdate(true);
}
