#pragma once
// Gradient settings: two colours or a list of colours with optional hard steps, the number of
// bands, the geometric style and an optional palette. The band colours are kept ready.
#include "core/QOZClass.h"
#include "graphics/QOZGraph.h"
#include "win/WinGdi.h"

class TCanvas;
class TList;
class TReader;
class TWriter;

enum TQOZGradientMode : Byte { gmTwoColors, gmColorArray };
REGISTER_ENUM(TQOZGradientMode, gmTwoColors, gmColorArray)

class TQOZGradient : public TQOZObject {
    DECLARE_CLASS(TQOZGradient, TQOZObject)
public:
    explicit TQOZGradient(TPersistent* AOwner);
    ~TQOZGradient() override;
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;
    void Change() override;
    String GetSetStr() override;

    void InitPalette();
    void DestroyPalette();
    HPALETTE GetPalette() const { return FPalette; }
    void PaintGradient(TCanvas* aCanvas, const TRect& aRect);
    void SetRealPalette(TCanvas* aCanvas);

    TQOZColorCount ColorCount() const { return FColorCount; }
    void SetColorCount(TQOZColorCount Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor EndColor() const { return FEndColor; }
    void SetEndColor(TColor Value);
    bool PaletteRealize() const { return FPaletteRealize; }
    void SetPaletteRealize(bool Value);
    TQOZGradientStyle Style() const { return FStyle; }
    void SetStyle(TQOZGradientStyle Value);
    bool TwoColors() const { return FTwoColors; }
    void SetTwoColors(bool Value);
    // Colours as pointer-sized integers; clNone entries mark hard steps. Writing copies the
    // entries and does not notify: the next change picks them up.
    TList* Colors() const { return FColors; }
    void SetColors(TList* Value);
    // The band colours (RGB values) of the last notified change.
    TList* ColorList() const { return FColorList; }

private:
    void ReadColors(TReader* Reader);
    void WriteColors(TWriter* Writer);

    TQOZColorCount FColorCount = 16;
    TColor FColor = clBlue;
    TList* FColorList = nullptr;
    TColor FEndColor = clBlack;
    bool FPaletteRealize = false;
    HPALETTE FPalette = nullptr;
    TQOZGradientStyle FStyle = gstVertical;
    TList* FColors = nullptr;
    bool FTwoColors = true;
};

// Dest takes Source's entries in order; nothing happens without Source.
void QOZCopyList(TList* Source, TList* Dest);
