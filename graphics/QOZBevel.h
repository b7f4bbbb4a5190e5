/*
 * Each setter compares, stores and calls Change, which recomputes the cached extents FExt and
 * FExtr and then notifies through the base class. BevelExtend, BevelExtendRight, ClientRect and
 * PaintBevel all read those caches, so they reflect the state as of the last Change.
 * SetSupportWindowsMode stores its flag without calling Change, so the extents take the flag into
 * account only after the next change. FModeChanging is true only while a mode change, or an Assign
 * that alters the mode, runs its notification.
 */
#pragma once
// The border settings that most controls publish as Bevel: a custom pair of 3D bevels with a
// gap between them, a standard frame style, a Windows edge on chosen sides, or the system's
// sunken window border. It knows how wide the frame is and paints it.
#include "core/QOZClass.h"
#include "graphics/QOZGraph.h"

class TCanvas;

using TQOZFrameSides = TSet<TQOZFrameSide>;
// The default for BorderSides, both as the field's initial value and as the published default.
inline const TQOZFrameSides QOZAllFrameSides{fsBottom, fsLeft, fsRight, fsTop};
using TQOZBevelWidth = Byte;  // 0..50
using TQOZBorderWidth = Byte; // 0..255

class TQOZBevel : public TQOZObject {
    DECLARE_CLASS(TQOZBevel, TQOZObject)
public:
    explicit TQOZBevel(TPersistent* AOwner);
    void Assign(TPersistent* Source) override;
    void Change() override;
    String GetSetStr() override;

    // Computes the extent fresh from the fields, unlike BevelExtend, which returns the value
    // cached by the last Change.
    Integer GetBevelExtend();
    TRect ClientRect(const TRect& ControlRect) const;
    // Paints the frame into aRect and returns what is left inside it.
    TRect PaintBevel(TCanvas* aCanvas, const TRect& aRect, bool Transparent);

    TQOZBevelStyle StyleInner() const { return FBevelStyleInner; }
    void SetBevelStyleInner(TQOZBevelStyle Value);
    TQOZBevelStyle StyleOuter() const { return FBevelStyleOuter; }
    void SetBevelStyleOuter(TQOZBevelStyle Value);
    TQOZBevelWidth WidthInner() const { return FBevelWidthInner; }
    void SetBevelWidthInner(TQOZBevelWidth Value);
    TQOZBevelWidth WidthOuter() const { return FBevelWidthOuter; }
    void SetBevelWidthOuter(TQOZBevelWidth Value);
    // Index 0 BorderColor, 1 LightColor, 2 ShadowColor.
    void SetColor(int Index, TColor Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { SetColor(0, Value); }
    TColor LightColor() const { return FLightColor; }
    void SetLightColor(TColor Value) { SetColor(1, Value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value) { SetColor(2, Value); }
    // Published as BorderInnerWidth; it returns FBorderSpace, the gap PaintBevel draws last,
    // inside the frame.
    TQOZBorderWidth BorderInnerWidth() const { return FBorderSpace; }
    void SetBorderSpace(TQOZBorderWidth Value);
    TQOZBorderWidth BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(TQOZBorderWidth Value);
    TQOZFrameSides BorderSides() const { return FBorderSides; }
    void SetBorderSides(TQOZFrameSides Value);
    TQOZEdgeStyle EdgeStyle() const { return FEdgeStyle; }
    void SetEdgeStyle(TQOZEdgeStyle Value);
    TQOZBevelMode Mode() const { return FMode; }
    void SetMode(TQOZBevelMode Value);
    TQOZBorderStyle StandardStyle() const { return FStyle; }
    void SetStyle(TQOZBorderStyle Value);

    // Both values were cached by the last Change; they differ only for a custom bevel with a
    // shadowed outer side.
    Integer BevelExtend() const { return FExt; }
    Integer BevelExtendRight() const { return FExtr; }
    bool SupportWindowsMode() const { return FSupport; }
    void SetSupportWindowsMode(bool Value) { FSupport = Value; }
    // True only while SetMode or a mode-altering Assign is inside Change.
    bool ModeChanging() const { return FModeChanging; }

private:
    void PaintGap(TCanvas* aCanvas, TRect& R, Integer n, bool Transparent);

    TQOZBevelStyle FBevelStyleInner = QOZGraph::bvNone;
    TQOZBevelStyle FBevelStyleOuter = QOZGraph::bvNone;
    TQOZBevelWidth FBevelWidthInner = 1;
    TQOZBevelWidth FBevelWidthOuter = 1;
    TColor FBorderColor = clBtnFace;
    TQOZBorderWidth FBorderSpace = 0;
    TQOZBorderWidth FBorderWidth = 0;
    TQOZFrameSides FBorderSides = QOZAllFrameSides;
    TQOZEdgeStyle FEdgeStyle = etEtched;
    // Set by Change from GetBevelExtend; PaintBevel returns early while it is 0.
    Integer FExt = 0;
    // Equals FExt except with a custom shadowed outer bevel, where it also includes the outer
    // width.
    Integer FExtr = 0;
    TColor FLightColor = clBtnHighlight;
    TQOZBevelMode FMode = bmCustom;
    TColor FShadowColor = clBtnShadow;
    TQOZBorderStyle FStyle = lsSingleLowered;
    bool FSupport = false;
    bool FModeChanging = false;
};
