#pragma once
// What a surface is filled with (nothing, a pattern, a brush, a bitmap, an image-list bitmap, a
// gradient or a PNG image) and, in the fill object, the operation that fills a canvas with it.
#include "core/QOZClass.h"
#include "graphics/QOZGradient.h"
#include "graphics/QOZGraph.h"

class TBitmap;
class TBrush;
class TCanvas;
class TPngImage;

enum TQOZFillOption : Byte { foFillInner, foQuickDraw, foGrUseBitmap };
REGISTER_ENUM(TQOZFillOption, foFillInner, foQuickDraw, foGrUseBitmap)
using TQOZFillOptions = TSet<TQOZFillOption>;
inline const TQOZFillOptions QOZDefaultFillOptions{foFillInner, foGrUseBitmap};

class TQOZShapeFill : public TQOZObject {
    DECLARE_CLASS(TQOZShapeFill, TQOZObject)
public:
    // Fills never pass an owner on: their Owner is always empty.
    explicit TQOZShapeFill(TPersistent* AOwner);
    ~TQOZShapeFill() override;
    void Assign(TPersistent* Source) override;
    String GetSetStr() override;

    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);
    TPngImage* Png() const { return FPng; }
    void SetPng(TPngImage* Value);
    TQOZGradient* Gradient() const { return FGradient; }
    void SetGradient(TQOZGradient* Value);
    TBitmap* ListBitmap() const { return FListBitmap; }
    void SetListBitmap(TBitmap* Value);
    TQOZFillStyle Style() const { return FFillStyle; }
    void SetFillStyle(TQOZFillStyle Value);
    TQOZTileMode TileMode() const { return FTileMode; }
    void SetTileMode(TQOZTileMode Value);

    TBitmap* CurrentBitmap() const; // GetBitmap
    bool Empty() const;             // GetEmpty
    bool SizeDependent() const;     // GetMustRedraw
    HPALETTE Palette() const;       // GetPalette

protected:
    TBitmap* FBitmap = nullptr;
    TPngImage* FPng = nullptr;
    TQOZGradient* FGradient = nullptr;
    TQOZFillStyle FFillStyle = sfBrush;
    TQOZTileMode FTileMode = tmTile;
    TBitmap* FListBitmap = nullptr;
};

class TQOZFillObject : public TQOZShapeFill {
    DECLARE_CLASS(TQOZFillObject, TQOZShapeFill)
public:
    explicit TQOZFillObject(TPersistent* AOwner);
    ~TQOZFillObject() override;
    void Assign(TPersistent* Source) override;

    // Fills aRect; orgC is the colour of the surface behind the fill. False when nothing was
    // drawn, so that the caller paints its own background.
    bool FillCanvas(TCanvas* aCanvas, const TRect& aRect, TColor orgC);
    // The same, clipped to aRect moved by (low word, high word) of pos.
    bool ClipFill(TCanvas* aCanvas, const TRect& aRect, TColor orgC, Integer pos);

    TQOZAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TQOZAlignment Value);
    // Index 0 OffsetX, 1 OffsetY.
    void SetInteger(int Index, Integer Value);
    Integer OffsetX() const { return FOffsetX; }
    void SetOffsetX(Integer Value) { SetInteger(0, Value); }
    Integer OffsetY() const { return FOffsetY; }
    void SetOffsetY(Integer Value) { SetInteger(1, Value); }
    TBrush* Brush() const { return FBrush; }
    void SetBrush(TBrush* Value);
    TQOZFillOptions Options() const { return FOptions; }
    void SetOptions(TQOZFillOptions Value);
    Byte AlphaLevel() const { return FAlphaLevel; }
    void SetAlphaLevel(Byte Value);
    bool Transparent() const; // GetTransparent

private:
    bool FillTarget(TCanvas* target, const TRect& R, TColor orgC);
    void FillInner(TCanvas* target, const TRect& R, TColor orgC);

    TQOZAlignment FAlignment = agTopLeft;
    Integer FOffsetX = 0;
    Integer FOffsetY = 0;
    TBrush* FBrush = nullptr;
    TQOZFillOptions FOptions = QOZDefaultFillOptions;
    Byte FAlphaLevel = 255;
};
