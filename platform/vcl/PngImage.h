#pragma once
// TPngImage: PNG files of every colour type and depth, held as 32-bit pixels with alpha and
// written back in the image's own colour type and depth.

#include "vcl/Graphics.h"

DECLARE_EXCEPTION(EPNGError, EInvalidGraphic)

// PNG colour types.
enum : unsigned {
    COLOR_GRAYSCALE = 0, COLOR_RGB = 2, COLOR_PALETTE = 3, COLOR_GRAYSCALEALPHA = 4, COLOR_RGBALPHA = 6
};

class TPngImage : public TGraphic {
    DECLARE_CLASS(TPngImage, TGraphic)
public:
    TPngImage();
    ~TPngImage() override;
    // A blank (fully transparent black) image that will be written as ColorType and BitDepth.
    // EPNGError for a combination that PNG does not have.
    void CreateBlank(unsigned ColorType, unsigned BitDepth, int AWidth, int AHeight);
    void Assign(TPersistent* Source) override;

    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int Value) override { SetSize(Value, FHeight); }
    void SetHeight(int Value) override { SetSize(FWidth, Value); }
    void SetSize(int AWidth, int AHeight) override;
    bool SupportsPartialTransparency() const override;

    unsigned ColorType() const { return FColorType; }
    unsigned BitDepth() const { return FBitDepth; }
    // Pixels as 0xAARRGGBB (not premultiplied), top-down rows of Width pixels.
    uint32_t* ScanLine(int Row);
    TColor Pixels(int X, int Y) const;
    void SetPixels(int X, int Y, TColor Value); // opaque
    Byte Alpha(int X, int Y) const;
    void SetAlpha(int X, int Y, Byte Value);

    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;

protected:
    void AssignTo(TPersistent* Dest) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) override;

private:
    int FWidth = 0, FHeight = 0;
    unsigned FColorType = COLOR_RGBALPHA, FBitDepth = 8;
    bool FTransparency = false; // a colour key or palette alpha was read
    std::vector<uint32_t> FPixels;
};
