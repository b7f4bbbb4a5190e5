/*
 * TQOZ3DCaption keeps its settings in protected fields, each reached through a getter and a setter
 * that stores the value and calls Change only when it differs. Light and shadow depth, and light
 * and shadow colour, each share one indexed setter chosen by 0 or 1. TQOZFxCaption adds an angle
 * and an X/Y position with the same notify-on-change setters, plus its own Assign and summary
 * text. GetSetStr gives a short parenthesised summary built from the style name.
 */
#pragma once
// Text-effect settings of captions: a 3D caption (sunken, raised, shadowed, outlined, extruded
// text) and an effect caption that adds rotation and the stored origin of rotated text.
#include "core/QOZClass.h"
#include "graphics/QOZGraph.h"

class TQOZ3DCaption : public TQOZObject {
    DECLARE_CLASS(TQOZ3DCaption, TQOZObject)
public:
    explicit TQOZ3DCaption(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;
    String GetSetStr() override;
    String GetSetStrNoParentheses();

    TQOZDisabledStyle DisabledStyle() const { return FDisabledStyle; }
    void SetDisabledStyle(TQOZDisabledStyle Value);
    Byte LightDepth() const { return FLightDepth; }
    // Routes to SetDepth with index 0; SetShadowDepth passes 1, and any index other than 0 selects
    // the shadow depth.
    void SetLightDepth(Byte Value) { SetDepth(0, Value); }
    Byte ShadowDepth() const { return FShadowDepth; }
    void SetShadowDepth(Byte Value) { SetDepth(1, Value); }
    void SetDepth(int Index, Byte Value);
    TColor LightColor() const { return FLightColor; }
    void SetLightColor(TColor Value) { SetColor(0, Value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value) { SetColor(1, Value); }
    void SetColor(int Index, TColor Value);
    TQOZThreeDStyle Style() const { return FStyle; }
    void SetStyle(TQOZThreeDStyle Value);
    TQOZThreeDOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TQOZThreeDOrientation Value);
    Integer Tracing() const { return FTracing; }
    void SetTracing(Integer Value);

protected:
    // These initial values are repeated as the published defaults in QOZCaption.cpp, so the two
    // places must change together.
    TQOZDisabledStyle FDisabledStyle = dsAuto;
    Byte FLightDepth = 1;
    Byte FShadowDepth = 1;
    TColor FLightColor = clBtnHighlight;
    TColor FShadowColor = clBtnShadow;
    TQOZThreeDStyle FStyle = tdNone;
    TQOZThreeDOrientation FOrientation = toTopLeft;
    Integer FTracing = 0;
};

class TQOZFxCaption : public TQOZ3DCaption {
    DECLARE_CLASS(TQOZFxCaption, TQOZ3DCaption)
public:
    explicit TQOZFxCaption(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;
    String GetSetStr() override;

    TQOZAngle Angle() const { return FAngle; }
    void SetAngle(TQOZAngle Value);
    Word PosX() const { return FPosX; }
    void SetPosX(Word Value) { SetPos(0, Value); }
    Word PosY() const { return FPosY; }
    void SetPosY(Word Value) { SetPos(1, Value); }
    void SetPos(int Index, Word Value);
    // Stores a computed text origin without notifying: measuring while painting must not paint again.
    void SetPosXY(Word X, Word Y);

private:
    // SetAngle never leaves 360 here: it stores 0 instead.
    TQOZAngle FAngle = 0;
    Word FPosX = 0;
    Word FPosY = 0;
};
