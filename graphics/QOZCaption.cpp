// Text-effect settings of captions.
#include "graphics/QOZCaption.h"

// Each default repeats the field's initial value from the header, so a default and its initializer
// must be changed together.
PUBLISHED(TQOZ3DCaption) {
    b.property(u"DisabledStyle", &TQOZ3DCaption::DisabledStyle, &TQOZ3DCaption::SetDisabledStyle).defaultValue(dsAuto);
    b.property(u"LightDepth", &TQOZ3DCaption::LightDepth, &TQOZ3DCaption::SetLightDepth).defaultValue(1);
    b.property(u"ShadowDepth", &TQOZ3DCaption::ShadowDepth, &TQOZ3DCaption::SetShadowDepth).defaultValue(1);
    b.property(u"LightColor", &TQOZ3DCaption::LightColor, &TQOZ3DCaption::SetLightColor)
        .defaultValue(clBtnHighlight)
        .typeName(u"TColor");
    b.property(u"ShadowColor", &TQOZ3DCaption::ShadowColor, &TQOZ3DCaption::SetShadowColor)
        .defaultValue(clBtnShadow)
        .typeName(u"TColor");
    b.property(u"Style", &TQOZ3DCaption::Style, &TQOZ3DCaption::SetStyle).defaultValue(tdNone);
    b.property(u"Orientation", &TQOZ3DCaption::Orientation, &TQOZ3DCaption::SetOrientation).defaultValue(toTopLeft);
    b.property(u"Tracing", &TQOZ3DCaption::Tracing, &TQOZ3DCaption::SetTracing).defaultValue(0);
}

// Angle and both positions start at zero, matching their field initializers.
PUBLISHED(TQOZFxCaption) {
    b.property(u"Angle", &TQOZFxCaption::Angle, &TQOZFxCaption::SetAngle).defaultValue(0);
    b.property(u"PosX", &TQOZFxCaption::PosX, &TQOZFxCaption::SetPosX).defaultValue(0);
    b.property(u"PosY", &TQOZFxCaption::PosY, &TQOZFxCaption::SetPosY).defaultValue(0);
}

TQOZ3DCaption::TQOZ3DCaption(TPersistent* AOwner) : TQOZObject(AOwner) {}

// Every setter here follows one pattern: an equal value returns early, so Change fires only when a
// stored value really moves.
void TQOZ3DCaption::SetDisabledStyle(TQOZDisabledStyle Value) {
    if (FDisabledStyle == Value) return;
    FDisabledStyle = Value;
    Change();
}

// Shared by LightDepth (Index 0) and ShadowDepth; any index other than 0 selects the shadow depth.
void TQOZ3DCaption::SetDepth(int Index, Byte Value) {
    Byte& field = Index == 0 ? FLightDepth : FShadowDepth;
    if (field == Value) return;
    field = Value;
    Change();
}

void TQOZ3DCaption::SetColor(int Index, TColor Value) {
    TColor& field = Index == 0 ? FLightColor : FShadowColor;
    if (field == Value) return;
    field = Value;
    Change();
}

void TQOZ3DCaption::SetStyle(TQOZThreeDStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Change();
}

void TQOZ3DCaption::SetOrientation(TQOZThreeDOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    Change();
}

void TQOZ3DCaption::SetTracing(Integer Value) {
    if (FTracing == Value) return;
    FTracing = Value;
    Change();
}

// Assigning to itself does nothing; a 3D caption source has its other seven fields copied and
// reported by a single Change, and any other source goes to the inherited Assign.
void TQOZ3DCaption::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZ3DCaption*>(Source)) {
        // The light direction belongs to the target.
        FDisabledStyle = src->FDisabledStyle;
        FLightDepth = src->FLightDepth;
        FShadowDepth = src->FShadowDepth;
        FLightColor = src->FLightColor;
        FShadowColor = src->FShadowColor;
        FStyle = src->FStyle;
        FTracing = src->FTracing;
        Change();
        return;
    }
    inherited::Assign(Source);
}

String TQOZ3DCaption::GetSetStrNoParentheses() {
    // GetEnumName gives the identifier of FStyle and its first two characters are cut, so tdNone
    // becomes "None"; a name of two characters or fewer is kept whole.
    String name = GetEnumName(QozEnumInfo(static_cast<TQOZThreeDStyle*>(nullptr)), FStyle);
    return name.size() > 2 ? name.substr(2) : name;
}

// Wraps the style name in parentheses, e.g. "(None)".
String TQOZ3DCaption::GetSetStr() { return u"(" + GetSetStrNoParentheses() + u")"; }

// The effect caption has no owner, whatever it is given.
TQOZFxCaption::TQOZFxCaption(TPersistent*) : TQOZ3DCaption(nullptr) {}

// A value of 360 is stored as 0, so a full turn and no turn read back the same; the equality test
// runs on the value as given.
void TQOZFxCaption::SetAngle(TQOZAngle Value) {
    if (FAngle == Value) return;
    FAngle = Value == 360 ? 0 : Value;
    Change();
}

// Index 0 sets PosX; every other index sets PosY.
void TQOZFxCaption::SetPos(int Index, Word Value) {
    Word& field = Index == 0 ? FPosX : FPosY;
    if (field == Value) return;
    field = Value;
    Change();
}

// Both positions are set inside one update bracket, and EndUpdate(false) closes it without a final
// change call.
void TQOZFxCaption::SetPosXY(Word X, Word Y) {
    BeginUpdate();
    SetPosX(X);
    SetPosY(Y);
    EndUpdate(false);
}

// Only another effect caption is copied here, angle and position included; a plain 3D caption as
// source falls to the inherited Assign, which leaves this caption's angle and position as they
// are.
void TQOZFxCaption::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZFxCaption*>(Source)) {
        FDisabledStyle = src->FDisabledStyle;
        FLightDepth = src->FLightDepth;
        FShadowDepth = src->FShadowDepth;
        FLightColor = src->FLightColor;
        FShadowColor = src->FShadowColor;
        FStyle = src->FStyle;
        FPosX = src->FPosX;
        FPosY = src->FPosY;
        FAngle = src->FAngle;
        FTracing = src->FTracing;
        Change();
        return;
    }
    inherited::Assign(Source);
}

// An angle of 0 gives the same text as the 3D caption; any other angle is appended after ", Rot: "
// inside the parentheses.
String TQOZFxCaption::GetSetStr() {
    String s = GetSetStrNoParentheses();
    if (FAngle != 0) s += u", Rot: " + IntToStr(Integer(FAngle)) + u"\uFFFD";
    return u"(" + s + u")";
}
