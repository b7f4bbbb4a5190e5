// Gradient settings.
#include "graphics/QOZGradient.h"

#include "graphics/QOZGraphUtils.h"
#include "rtl/Lists.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"

#include <cstdint>

// The declared defaults match the member initialisers in the header; the colour list is streamed
// separately under the name ColorList.
PUBLISHED(TQOZGradient) {
    b.property(u"Color", &TQOZGradient::Color, &TQOZGradient::SetColor).defaultValue(clBlue).typeName(u"TColor");
    b.property(u"ColorCount", &TQOZGradient::ColorCount, &TQOZGradient::SetColorCount).defaultValue(16);
    b.property(u"EndColor", &TQOZGradient::EndColor, &TQOZGradient::SetEndColor)
        .defaultValue(clBlack)
        .typeName(u"TColor");
    b.property(u"PaletteRealize", &TQOZGradient::PaletteRealize, &TQOZGradient::SetPaletteRealize)
        .defaultValue(false);
    b.property(u"Style", &TQOZGradient::Style, &TQOZGradient::SetStyle).defaultValue(gstVertical);
    b.property(u"TwoColors", &TQOZGradient::TwoColors, &TQOZGradient::SetTwoColors).defaultValue(true);
}

namespace {
// A colour is stored in a pointer-sized list item as its 32-bit value, and ItemColor reverses the
// cast.
Pointer AsItem(TColor C) { return reinterpret_cast<Pointer>(std::uintptr_t(Cardinal(C))); }
TColor ItemColor(TList* L, Integer I) { return TColor(Cardinal(reinterpret_cast<std::uintptr_t>(L->Items(I)))); }
} // namespace

void QOZCopyList(TList* Source, TList* Dest) {
    // A missing list, or a list copied onto itself, leaves Dest as it is.
    if (!Source || !Dest || Source == Dest) return;
    Dest->Clear();
    for (Integer i = 0; i < Source->Count(); ++i) Dest->Add(Source->Items(i));
}

TQOZGradient::TQOZGradient(TPersistent* AOwner) : TQOZObject(AOwner) {
    FColorList = new TList();
    FColors = new TList();
    // Builds the band list at once from the default colours, blue to black, with a count of 16.
    InitPalette();
}

TQOZGradient::~TQOZGradient() {
    delete FColors;
    FColors = nullptr;
    DestroyPalette();
    delete FColorList;
}

void TQOZGradient::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    InitPalette();
    Change();
}

void TQOZGradient::SetEndColor(TColor Value) {
    if (FEndColor == Value) return;
    FEndColor = Value;
    Change();
}

void TQOZGradient::SetColorCount(TQOZColorCount Value) {
    if (FColorCount == Value) return;
    FColorCount = Value;
    Change();
}

void TQOZGradient::SetPaletteRealize(bool Value) {
    if (FPaletteRealize == Value) return;
    FPaletteRealize = Value;
    Change();
}

void TQOZGradient::SetStyle(TQOZGradientStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Change();
}

void TQOZGradient::SetTwoColors(bool Value) {
    if (FTwoColors == Value) return;
    FTwoColors = Value;
    Change();
}

void TQOZGradient::SetColors(TList* Value) { QOZCopyList(Value, FColors); }

// The band list is rebuilt before listeners are told, so they read the new ColorList.
void TQOZGradient::Change() {
    InitPalette();
    inherited::Change();
}

void TQOZGradient::DestroyPalette() {
    // The handle is forgotten only when GDI deletes it; the band list is emptied either way.
    if (FPalette && DeleteObject(FPalette)) FPalette = nullptr;
    FColorList->Clear();
}

void TQOZGradient::InitPalette() {
    DestroyPalette();
    // Two-colour mode builds one run of ColorCount from Color to EndColor. A list of fewer than
    // two colours leaves the band list empty.
    if (FTwoColors) {
        QOZGradientCreateColorList(FColor, FEndColor, FColorCount, FColorList, true);
    } else if (FColors->Count() > 1) {
        const Integer count = FColors->Count();
        Integer k = 0;
        // k counts the real colours, those that are not clNone, and divides the band count for
        // each later segment.
        for (Integer i = 0; i < count; ++i) k += ItemColor(FColors, i) != clNone;
        // A step right after the first colour would make the first segment run into clNone:
        // the first colour stands alone and the colour after the step follows it directly.
        Integer i = 1;
        if (ItemColor(FColors, 1) == clNone) {
            FColorList->Add(AsItem(TColor(ColorToRGB(ItemColor(FColors, 0)))));
            if (count > 2) QOZGradientCreateColorList(ItemColor(FColors, 0), ItemColor(FColors, 2), 2, FColorList, false);
            i = 2;
        } else {
            // Worked: red, blue, green with ColorCount 16 give count = k = 3, so red to blue takes
            // 16 / 3 = 5 and the loop adds blue to green with 5 as well.
            QOZGradientCreateColorList(ItemColor(FColors, 0), ItemColor(FColors, 1),
                                       TQOZColorCount(FColorCount / count), FColorList, true);
        }
        // Each pair i, i+1 adds a segment. A clNone at i+1 marks a step: the index moves onto it,
        // and a two-entry segment follows only when a colour lies beyond it.
        for (; i <= count - 2; ++i) {
            if (ItemColor(FColors, i + 1) == clNone) {
                ++i;
                if (i + 1 < count)
                    QOZGradientCreateColorList(ItemColor(FColors, i), ItemColor(FColors, i + 1), 2, FColorList, false);
            } else if (k > 0) {
                QOZGradientCreateColorList(ItemColor(FColors, i), ItemColor(FColors, i + 1),
                                           TQOZColorCount(FColorCount / k), FColorList, false);
            }
        }
    }
    // A palette is made only when realisation is on.
    if (FPaletteRealize) FPalette = QOZGradientCreatePalette(FColorList);
}

void TQOZGradient::PaintGradient(TCanvas* aCanvas, const TRect& aRect) {
    QOZGradientPaintExt(aCanvas, aRect, FStyle, FColorList, FPalette, FPaletteRealize ? DSF_PALETTEREALIZE : 0, 0);
}

void TQOZGradient::SetRealPalette(TCanvas* aCanvas) {
    // Selects the palette into the canvas as a foreground palette and realizes it; without
    // realisation or a palette, nothing happens.
    if (!FPaletteRealize || !FPalette) return;
    HDC dc = aCanvas->Handle();
    SelectPalette(dc, FPalette, FALSE);
    RealizePalette(dc);
}

void TQOZGradient::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZGradient*>(Source)) {
        // Fields are copied directly rather than through the setters, so the copy raises no
        // notification of its own before EndUpdate.
        BeginUpdate();
        FColorCount = src->FColorCount;
        FColor = src->FColor;
        FStyle = src->FStyle;
        FEndColor = src->FEndColor;
        FPaletteRealize = src->FPaletteRealize;
        FTwoColors = src->FTwoColors;
        QOZCopyList(src->FColors, FColors);
        EndUpdate(true);
        return;
    }
    inherited::Assign(Source);
}

String TQOZGradient::GetSetStr() {
    String name = GetEnumName(QozEnumInfo(static_cast<TQOZGradientStyle*>(nullptr)), FStyle);
    // The style name loses its three-letter prefix: gstVertical gives "(Vertical, " followed by
    // the two colours or "Multi color".
    String s = u"(" + (name.size() > 3 ? name.substr(3) : name) + u", ";
    if (FTwoColors) s += ColorToString(FColor) + u" - " + ColorToString(FEndColor);
    else s += u"Multi color";
    return s + u")";
}

void TQOZGradient::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // The ColorList entry is written only when Colors has entries.
    Filer->DefineProperty(u"ColorList", TReaderProc(this, &TQOZGradient::ReadColors),
                          TWriterProc(this, &TQOZGradient::WriteColors), FColors->Count() > 0);
}

void TQOZGradient::ReadColors(TReader* Reader) {
    // The list is cleared first. If reading fails, the entries read so far stay, EndUpdate(false)
    // closes the update and the error is passed on.
    FColors->Clear();
    BeginUpdate();
    try {
        Reader->ReadListBegin();
        while (!Reader->EndOfList()) FColors->Add(AsItem(TColor(Reader->ReadInteger())));
        Reader->ReadListEnd();
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(true);
}

void TQOZGradient::WriteColors(TWriter* Writer) {
    Writer->WriteListBegin();
    for (Integer i = 0; i < FColors->Count(); ++i) Writer->WriteInteger(Integer(ItemColor(FColors, i)));
    Writer->WriteListEnd();
}
