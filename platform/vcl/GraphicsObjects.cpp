// Colour names and conversions; fonts, pens and brushes.

#include "vcl/Graphics.h"

#include "rtl/Math.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Colours

namespace {
// Each colour constant is paired with its identifier. The same table drives both directions of the
// conversion, and GetColorValues lists the names in this order.
const TIdentMapEntry kColors[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};
constexpr int kColorCount = int(sizeof kColors / sizeof kColors[0]);

// Character-set numbers paired with their identifiers. They are registered below under the
// TFontCharset type name, which is the typeName the Charset property uses.
const TIdentMapEntry kCharsets[] = {
    {0, u"ANSI_CHARSET"},
    {1, u"DEFAULT_CHARSET"},
    {2, u"SYMBOL_CHARSET"},
    {77, u"MAC_CHARSET"},
    {128, u"SHIFTJIS_CHARSET"},
    {129, u"HANGEUL_CHARSET"},
    {130, u"JOHAB_CHARSET"},
    {134, u"GB2312_CHARSET"},
    {136, u"CHINESEBIG5_CHARSET"},
    {161, u"GREEK_CHARSET"},
    {162, u"TURKISH_CHARSET"},
    {163, u"VIETNAMESE_CHARSET"},
    {177, u"HEBREW_CHARSET"},
    {178, u"ARABIC_CHARSET"},
    {186, u"BALTIC_CHARSET"},
    {204, u"RUSSIAN_CHARSET"},
    {222, u"THAI_CHARSET"},
    {238, u"EASTEUROPE_CHARSET"},
    {255, u"OEM_CHARSET"},
};
constexpr int kCharsetCount = int(sizeof kCharsets / sizeof kCharsets[0]);
bool CharsetToIdent(Integer Charset, String& Ident) { return IntToIdent(Charset, Ident, kCharsets, kCharsetCount); }
bool IdentToCharset(const String& Ident, Integer& Charset) { return IdentToInt(Ident, Charset, kCharsets, kCharsetCount); }

// Property text of colours and character sets works from start-up, before any graphics
// object exists.
const bool gColorIdentsRegistered = (RegisterColorIdents(), true);
// The comma expression runs the registration during static initialisation of this file. The bool
// itself is never read.
const bool gCharsetIdentsRegistered = (RegisterIntegerConsts(u"TFontCharset", &IdentToCharset, &CharsetToIdent), true);
} // namespace

namespace qoz_graphics {
// Table-driven conversion for colours, placed in qoz_graphics so the registration, ColorToString
// and StringToColor share one table.
bool ColorToIdent(Integer Color, String& Ident) { return IntToIdent(Color, Ident, kColors, kColorCount); }
bool IdentToColor(const String& Ident, Integer& Color) { return IdentToInt(Ident, Color, kColors, kColorCount); }
} // namespace qoz_graphics

// Also run from the static initialiser above. It registers the colour conversions under TColor,
// the type name the Color properties use.
void RegisterColorIdents() { RegisterIntegerConsts(u"TColor", &qoz_graphics::IdentToColor, &qoz_graphics::ColorToIdent); }

TColorRef ColorToRGB(TColor Color) {
    // Negative values are system colours, and their low byte picks the GetSysColor index, so
    // $FF00000F gives index 15. Non-negative values pass through unchanged as a COLORREF.
    if (Color < 0) return TColorRef(GetSysColor(Color & 0xFF));
    return TColorRef(Color);
}

// A name from the table wins. Any other value is written as a dollar sign and eight hex digits, so
// negative values show their full unsigned bit pattern.
String ColorToString(TColor Color) {
    String s;
    if (ColorToIdent(Color, s)) return s;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%.8X", unsigned(Color));
    return String(buf, buf + std::strlen(buf));
}

// The reverse of ColorToString: a known name is tried first, then any number TextToInt64 accepts.
TColor StringToColor(const String& S) {
    Integer c;
    if (IdentToColor(S, c)) return c;
    Int64 v;
    // The accepted range runs from the signed Integer minimum to the unsigned Cardinal maximum. So
    // -1 and 4294967295 are both accepted and end up as the same bit pattern after the Cardinal
    // cast.
    if (!TextToInt64(S, v) || v < std::numeric_limits<Integer>::min() || v > Int64(std::numeric_limits<Cardinal>::max()))
        throw EConvertError(u"'%s' is not a valid integer value", {S});
    return TColor(Cardinal(v));
}

void GetColorValues(TGetStrProc Proc) {
    // Lists every table name in table order, including the system colours, clNone and clDefault.
    for (const auto& e : kColors) Proc(String(e.Name));
}

// ---------------------------------------------------------------------------------------------
// Drawing objects

void TGraphicsObject::Changed() {
    // Base notification. The handle-owning subclasses first drop their cached handle, then call
    // this.
    if (OnChange) OnChange(this);
}

IMPLEMENT_CLASS(TGraphicsObject)

PUBLISHED(TFont) {
    b.property(u"Charset", &TFont::Charset, &TFont::SetCharset).typeName(u"TFontCharset").defaultValue(DEFAULT_CHARSET);
    b.property(u"Color", &TFont::Color, &TFont::SetColor).typeName(u"TColor").defaultValue(clWindowText);
    b.property(u"Height", &TFont::Height, &TFont::SetHeight).defaultValue(-11);
    b.property(u"Name", &TFont::Name, &TFont::SetName).defaultValue(u"Tahoma");
    b.property(u"Orientation", &TFont::Orientation, &TFont::SetOrientation).defaultValue(0);
    b.property(u"Pitch", &TFont::Pitch, &TFont::SetPitch).defaultValue(fpDefault);
    // Size is computed from Height and FPixelsPerInch, so only Height needs storing.
    b.property(u"Size", &TFont::Size, &TFont::SetSize).stored(false);
    b.property(u"Style", &TFont::Style, &TFont::SetStyle).defaultValue(TFontStyles{});
    b.property(u"Quality", &TFont::Quality, &TFont::SetQuality).defaultValue(fqDefault);
}

TFont::TFont() = default;
// The font owns the handle it created; it is deleted here and in FreeHandle.
TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TFont::Changed() {
    // Drops the cached HFONT so the next Handle() call builds one from the new settings, then
    // notifies listeners.
    FreeHandle();
    inherited::Changed();
}

void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        // Self-assignment returns early with no change notification.
        if (f == this) return;
        FName = f->FName;
        // Heights are in pixels of the source's resolution: keep the point size across them.
        FHeight = f->FPixelsPerInch == FPixelsPerInch ? f->FHeight : -MulDiv(f->Size(), FPixelsPerInch, 72);
        FStyle = f->FStyle;
        FColor = f->FColor;
        FCharset = f->FCharset;
        FPitch = f->FPitch;
        FOrientation = f->FOrientation;
        FQuality = f->FQuality;
        Changed();
        return;
    }
    inherited::Assign(Source);
}

// The font is created lazily on first use and cached until Changed() discards it; later calls
// return the same handle.
HFONT TFont::Handle() {
    if (!FHandle) {
        LOGFONT lf;
        lf.lfHeight = FHeight;
        // Escapement and orientation both take FOrientation, so the baseline and the glyphs rotate
        // together.
        lf.lfEscapement = lf.lfOrientation = FOrientation;
        // Only normal or bold weights are produced. The four style flags map one to one onto their
        // LOGFONT fields.
        lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = FStyle.Contains(fsItalic);
        lf.lfUnderline = FStyle.Contains(fsUnderline);
        lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
        lf.lfCharSet = FCharset;
        lf.lfQuality = BYTE(FQuality);
        lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
        // At most LF_FACESIZE - 1 characters of the name are copied; longer names are cut.
        size_t n = std::min<size_t>(FName.size(), LF_FACESIZE - 1);
        std::copy_n(FName.begin(), n, lf.lfFaceName);
        FHandle = CreateFontIndirect(&lf);
    }
    return FHandle;
}

void TFont::SetHandle(HFONT Value) {
    LOGFONT lf;
    // A null handle, or one GetObject cannot read as a full LOGFONT, leaves the font as it is.
    if (!Value || GetObject(Value, sizeof lf, &lf) != int(sizeof lf)) return;
    FName = String(lf.lfFaceName);
    FHeight = lf.lfHeight;
    FStyle = {};
    // Weights from FW_BOLD up count as bold, so a lighter semibold reads back as not bold.
    if (lf.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
    if (lf.lfItalic) FStyle.Include(fsItalic);
    if (lf.lfUnderline) FStyle.Include(fsUnderline);
    if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
    FCharset = lf.lfCharSet;
    FOrientation = lf.lfOrientation;
    // Quality values beyond CLEARTYPE_NATURAL_QUALITY fall back to fqDefault; all others are cast
    // directly.
    FQuality = lf.lfQuality <= CLEARTYPE_NATURAL_QUALITY ? TFontQuality(lf.lfQuality) : fqDefault;
    // Only the low two bits of lfPitchAndFamily hold the pitch; the family bits are ignored.
    int pitch = lf.lfPitchAndFamily & 3;
    FPitch = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
    // Changed() frees this font's own handle, so Handle() later creates a new HFONT from these
    // fields. Value itself is never stored and stays with the caller.
    Changed();
}

void TFont::SetName(const TFontName& Value) {
    // An empty name is ignored, which keeps the previous face.
    if (Value.empty() || Value == FName) return;
    FName = Value;
    Changed();
}
void TFont::SetHeight(int Value) {
    if (Value == FHeight) return;
    FHeight = Value;
    Changed();
}
// At 96 pixels per inch, height -11 gives -MulDiv(-11, 72, 96) = 8 points, and SetSize(8) gives
// -MulDiv(8, 96, 72) = -11 back, because MulDiv rounds.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }
void TFont::SetStyle(TFontStyles Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}
void TFont::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    // The colour is not part of the font handle.
    inherited::Changed();
}
void TFont::SetCharset(TFontCharset Value) {
    if (Value == FCharset) return;
    FCharset = Value;
    Changed();
}
void TFont::SetPitch(TFontPitch Value) {
    if (Value == FPitch) return;
    FPitch = Value;
    Changed();
}
void TFont::SetOrientation(int Value) {
    if (Value == FOrientation) return;
    FOrientation = Value;
    Changed();
}
void TFont::SetQuality(TFontQuality Value) {
    if (Value == FQuality) return;
    FQuality = Value;
    Changed();
}

PUBLISHED(TPen) {
    b.property(u"Color", &TPen::Color, &TPen::SetColor).typeName(u"TColor").defaultValue(clBlack);
    b.property(u"Mode", &TPen::Mode, &TPen::SetMode).defaultValue(pmCopy);
    b.property(u"Style", &TPen::Style, &TPen::SetStyle).defaultValue(psSolid);
    b.property(u"Width", &TPen::Width, &TPen::SetWidth).defaultValue(1);
}

// The pen owns the handle it created.
TPen::~TPen() {
    if (FHandle) DeleteObject(FHandle);
}
void TPen::Changed() {
    // As with TFont, discarding the cached pen makes Handle() rebuild it with the new colour,
    // width or style.
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    inherited::Changed();
}
void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p == this) return;
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    inherited::Assign(Source);
}
HPEN TPen::Handle() {
    if (!FHandle) {
        // FStyle indexes this table in the order of the TPenStyle values. ColorToRGB resolves
        // system colours before CreatePen.
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME,
            PS_SOLID, PS_ALTERNATE};
        FHandle = CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor));
    }
    return FHandle;
}
void TPen::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}
void TPen::SetWidth(int Value) {
    // Negative widths are ignored; width 0 is accepted.
    if (Value < 0 || Value == FWidth) return;
    FWidth = Value;
    Changed();
}
void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}
void TPen::SetMode(TPenMode Value) {
    if (Value == FMode) return;
    FMode = Value;
    // The mode is a DC setting, not part of the pen handle.
    inherited::Changed();
}

PUBLISHED(TBrush) {
    b.property(u"Color", &TBrush::Color, &TBrush::SetColor).typeName(u"TColor").defaultValue(clWhite);
    b.property(u"Style", &TBrush::Style, &TBrush::SetStyle).defaultValue(bsSolid);
}

// The brush owns its handle but not FBitmap.
TBrush::~TBrush() {
    if (FHandle) DeleteObject(FHandle);
}
void TBrush::Changed() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    inherited::Changed();
}
void TBrush::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TBrush*>(Source)) {
        if (p == this) return;
        FColor = p->FColor;
        FStyle = p->FStyle;
        // Only the pointer is copied, so both brushes then refer to the same bitmap.
        FBitmap = p->FBitmap;
        Changed();
        return;
    }
    inherited::Assign(Source);
}
HBRUSH TBrush::Handle() {
    if (!FHandle) {
        // A non-empty pattern bitmap takes precedence over style and colour. The pattern is read
        // when the handle is made, so later edits to the bitmap show only after Changed().
        if (FBitmap && !FBitmap->Empty()) {
            FHandle = CreatePatternBrush(FBitmap->Handle());
        } else if (FStyle == bsClear) {
            LOGBRUSH lb;
            lb.lbStyle = BS_NULL;
            FHandle = CreateBrushIndirect(&lb);
        } else if (FStyle == bsSolid) {
            FHandle = CreateSolidBrush(ColorToRGB(FColor));
        } else {
            static const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
            // Styles from bsHorizontal onward map in order to the six hatch kinds, drawn in the
            // brush colour.
            FHandle = CreateHatchBrush(hatches[FStyle - bsHorizontal], ColorToRGB(FColor));
        }
    }
    return FHandle;
}
void TBrush::SetColor(TColor Value) {
    // Setting a colour on a clear brush makes it solid even when the colour is unchanged.
    if (Value == FColor && FStyle != bsClear) return;
    FColor = Value;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}
// Only the pointer is stored, so the bitmap must outlive its use by this brush.
void TBrush::SetBitmap(TBitmap* Value) {
    if (Value == FBitmap) return;
    FBitmap = Value;
    Changed();
}
