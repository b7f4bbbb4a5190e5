/*
 * Declares a GDI-style drawing interface over opaque handles: records laid out with the platform's
 * field names, the flag and index constants that callers OR together or pass as selectors, and
 * free functions that create, select, draw with and delete device contexts and drawing objects.
 * Several records end in a one-element array that the caller over-allocates, and several begin
 * with a size field prefilled with sizeof. The menu code shows the order of use: select a font
 * into a DC, draw or measure, select the previous object back, and only then delete what it
 * created.
 */
#pragma once
// GDI: device contexts, drawing objects, regions, drawing, text and fonts, bitmaps and blits,
// system colours and the classic frame drawing (DrawEdge, DrawFrameControl). Pixels are 32-bit
// 0x00RRGGBB; aliased output follows the platform's pixel rules.

#include "win/WinTypes.h"

// ---------------------------------------------------------------------------------------------
// Structures
struct LOGPEN {
    // lopnStyle holds one PS_ style value, and lopnColor is a colour in the 0x00RRGGBB form this
    // header uses.
    UINT lopnStyle = 0;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};
// The record ends in a one-element array. elpNumEntries tells how many style entries follow, so a
// pen with user dash entries needs more memory than sizeof(EXTLOGPEN), and its entries are read
// past elpStyleEntry[0].
struct EXTLOGPEN {
    DWORD elpPenStyle = 0;
    DWORD elpWidth = 0;
    UINT elpBrushStyle = 0;
    COLORREF elpColor = 0;
    ULONG_PTR elpHatch = 0;
    DWORD elpNumEntries = 0;
    DWORD elpStyleEntry[1] = {0};
};
struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    ULONG_PTR lbHatch = 0;
};
// The count is in Char units with the terminator included, so lfFaceName holds a face name of at
// most 31 characters.
inline constexpr int LF_FACESIZE = 32;
// Every field defaults to zero. A default LOGFONT therefore asks for height 0, FW_DONTCARE,
// ANSI_CHARSET, default precision, default quality and default pitch, with an empty face name.
// Callers set only the fields they need, as MenuFonts does when it copies lfMenuFont and raises
// lfWeight.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    Char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONTW = LOGFONT;
struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    Char tmFirstChar = 0;
    Char tmLastChar = 0;
    Char tmDefaultChar = 0;
    Char tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRICW = TEXTMETRIC;
// It derives from TEXTMETRIC instead of embedding one, so a NEWTEXTMETRIC pointer converts
// implicitly to the TEXTMETRIC pointer that FONTENUMPROC takes.
struct NEWTEXTMETRIC : TEXTMETRIC {
    DWORD ntmFlags = 0;
    UINT ntmSizeEM = 0;
    UINT ntmCellHeight = 0;
    UINT ntmAvgWidth = 0;
};
struct FONTSIGNATURE {
    DWORD fsUsb[4] = {0, 0, 0, 0};
    DWORD fsCsb[2] = {0, 0};
};
// ntmTm is the first member and begins with its TEXTMETRIC base, so an enumeration callback can
// cast its TEXTMETRIC pointer back to this record.
struct NEWTEXTMETRICEX {
    NEWTEXTMETRIC ntmTm;
    FONTSIGNATURE ntmFontSig;
};
// elfLogFont comes first, so the LOGFONT pointer a FONTENUMPROC receives is also the address of
// this record.
struct ENUMLOGFONTEX {
    LOGFONT elfLogFont;
    Char elfFullName[64] = {};
    Char elfStyle[32] = {};
    Char elfScript[32] = {};
};
struct OUTLINETEXTMETRIC {
    // otmSize starts at the record's own size, so a default-constructed record already states how
    // many bytes it holds. GetOutlineTextMetrics also takes a byte count, cjCopy.
    UINT otmSize = sizeof(OUTLINETEXTMETRIC);
    TEXTMETRIC otmTextMetrics;
    UINT otmfsSelection = 0;
    UINT otmfsType = 0;
    // A rise of 1 over a run of 0 is a vertical slope, so the default describes upright
    // characters, and otmItalicAngle stays 0 to match.
    int otmsCharSlopeRise = 1;
    int otmsCharSlopeRun = 0;
    int otmItalicAngle = 0;
    UINT otmEMSquare = 0;
    int otmAscent = 0;
    int otmDescent = 0;
    UINT otmLineGap = 0;
    UINT otmsCapEmHeight = 0;
    UINT otmsXHeight = 0;
    RECT otmrcFontBox;
    int otmMacAscent = 0;
    int otmMacDescent = 0;
    UINT otmMacLineGap = 0;
    UINT otmusMinimumPPEM = 0;
    int otmsStrikeoutSize = 0;
    int otmsStrikeoutPosition = 0;
    int otmsUnderscoreSize = 0;
    int otmsUnderscorePosition = 0;
};
// abcA and abcC are signed because a glyph may overhang its cell on either side. abcB is unsigned.
struct ABC {
    int abcA = 0;
    UINT abcB = 0;
    int abcC = 0;
};
// bmWidthBytes is the byte length of one row. Padded rows can make it larger than bmWidth times
// the bytes per pixel.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    LPVOID bmBits = nullptr;
};
struct BITMAPINFOHEADER {
    // biSize defaults to the header's own size and biPlanes to 1, so only the image fields are
    // left for the caller to fill.
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
// The fields are one byte each, in the order blue, green, red, reserved. This is the byte order of
// a 32-bit 0x00RRGGBB value stored least significant byte first.
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
// The colour table follows the header; callers allocate room for as many entries as they use
// (up to 256), as on the platform.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
// Combines the BITMAP view with the DIB header. dsBitfields holds the three channel masks used
// when dsBmih.biCompression is BI_BITFIELDS.
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3] = {0, 0, 0};
    HANDLE dshSection = nullptr;
    DWORD dsOffset = 0;
};
struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};
// Uses the same trailing-array layout as BITMAPINFO: palNumEntries says how many PALETTEENTRY
// records follow palPalEntry[0], and the caller allocates room for all of them.
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};
// A default record sets the constant alpha to its largest byte value and leaves AlphaFormat
// without AC_SRC_ALPHA.
struct BLENDFUNCTION {
    BYTE BlendOp = 0;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};
using COLOR16 = USHORT;
// Each channel is a 16-bit COLOR16, unlike the 8-bit channels of a pixel.
struct TRIVERTEX {
    LONG x = 0;
    LONG y = 0;
    COLOR16 Red = 0;
    COLOR16 Green = 0;
    COLOR16 Blue = 0;
    COLOR16 Alpha = 0;
};
// UpperLeft and LowerRight, like the Vertex fields of GRADIENT_TRIANGLE, are indices into the
// TRIVERTEX array passed to GradientFill, not coordinates.
struct GRADIENT_RECT {
    ULONG UpperLeft = 0;
    ULONG LowerRight = 0;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1 = 0;
    ULONG Vertex2 = 0;
    ULONG Vertex3 = 0;
};
struct DRAWTEXTPARAMS {
    // cbSize defaults to this record's size. uiLengthDrawn is an output field, not an option.
    UINT cbSize = sizeof(DRAWTEXTPARAMS);
    int iTabLength = 0;
    int iLeftMargin = 0;
    int iRightMargin = 0;
    UINT uiLengthDrawn = 0;
};
struct RGNDATAHEADER {
    // dwSize defaults to the header's size. nCount counts the rectangles that follow in
    // RGNDATA::Buffer, nRgnSize gives their byte size, and rcBound encloses them.
    DWORD dwSize = sizeof(RGNDATAHEADER);
    DWORD iType = 1;
    DWORD nCount = 0;
    DWORD nRgnSize = 0;
    RECT rcBound;
};
// Buffer is another one-element tail: the caller sizes the allocation from the header's fields and
// reads the rectangles starting at Buffer.
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};

// ---------------------------------------------------------------------------------------------
// Constants
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// GDI_ERROR and HGDI_ERROR are the all-ones failure values, one an integer and one a handle.
// HGDI_ERROR is not a null handle, so a test for null alone does not catch it.
inline constexpr int GDI_ERROR = -1;
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(std::intptr_t(-1)))

// Object types (GetObjectType)
enum : DWORD { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
    OBJ_REGION = 8, OBJ_MEMDC = 10, OBJ_EXTPEN = 11 };
// Stock objects
enum : int { WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
    // HOLLOW_BRUSH has the same index as NULL_BRUSH, so both names give one stock object. DC_BRUSH
    // and DC_PEN pair with SetDCBrushColor and SetDCPenColor.
    NULL_BRUSH = 5, HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
    OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18, DC_PEN = 19 };
// Pen styles
enum : DWORD { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
    PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
    PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000 };
// Brush styles and hatches
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL, BS_HATCHED = 2, BS_PATTERN = 3,
    // BS_HOLLOW equals BS_NULL, so both names select the same hollow style.
    BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6, BS_PATTERN8X8 = 7 };
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
    HS_DIAGCROSS = 5 };
// Background modes, ROP2, fill modes, stretch modes, map modes
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// The R2_ mix modes run from 1 to 16 with no zero, so a value of 0 is none of them.
enum : int { R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
    R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15, R2_WHITE = 16 };
enum : int { ALTERNATE = 1, WINDING = 2 };
// Each STRETCH_ name equals one of the first four values, so either set of names can be passed.
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
    STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4 };
enum : int { MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
    MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8 };
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum : int { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };
// Text alignment
enum : UINT { TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
    // Several names are 0 (TA_LEFT, TA_TOP, TA_NOUPDATECP), so they cannot be tested with &. The
    // values also overlap: TA_CENTER (6) contains the TA_RIGHT bit (2), and TA_BASELINE (24)
    // contains the TA_BOTTOM bit (8). For that reason, (align & TA_RIGHT) is also true for centred
    // text, and a test must compare against the whole group, as in (align & TA_CENTER) ==
    // TA_RIGHT.
    TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256 };
// ExtTextOut options
enum : UINT { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80,
    ETO_IGNORELANGUAGE = 0x1000, ETO_PDY = 0x2000 };
// Regions
enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = ERROR };
// ERROR and RGN_ERROR are both 0, so a region result tested as a truth value is false only for
// ERROR. The other three values tell an empty, a one-rectangle or a many-rectangle result apart.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// Device capabilities
enum : int { DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8,
    // These are the sparse index values GetDeviceCaps takes, not a dense range, so they cannot
    // index an array.
    VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22,
    NUMCOLORS = 24, ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, LOGPIXELSX = 88, LOGPIXELSY = 90,
    SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108, PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113, VREFRESH = 116,
    DESKTOPVERTRES = 117, DESKTOPHORZRES = 118, RASTERCAPS = 38, SHADEBLENDCAPS = 120 };
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
// The RC_ values are single bits of the RASTERCAPS answer and are tested with &.
enum : int { RC_BITBLT = 1, RC_BANDING = 2, RC_SCALING = 4, RC_BITMAP64 = 8, RC_GDI20_OUTPUT = 0x10,
    RC_DI_BITMAP = 0x80, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200, RC_STRETCHBLT = 0x800,
    RC_FLOODFILL = 0x1000, RC_STRETCHDIB = 0x2000 };
// Raster operations
enum : DWORD { SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
    // These opcodes are whole values passed as the rop argument. NOMIRRORBITMAP and CAPTUREBLT sit
    // in the top bits and are ORed onto an opcode as extra flags.
    SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062, NOMIRRORBITMAP = 0x80000000,
    CAPTUREBLT = 0x40000000 };
// Keeps fore's low 24 bits as they are and puts the second byte of back into the top byte. For
// example, MAKEROP4(SRCCOPY, PATCOPY): 0x00F00021 shifted left by 8 is 0xF0002100, masking leaves
// 0xF0000000, and ORing in 0x00CC0020 gives 0xF0CC0020. Any top-byte flags already set in fore are
// also kept.
inline constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }
// Bitmaps
enum : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };
// DIB_RGB_COLORS means the colour table holds RGBQUAD values, and DIB_PAL_COLORS means it holds
// indices into the selected palette.
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum : DWORD { CBM_INIT = 4 };
// AlphaBlend and GradientFill
enum : BYTE { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
// This mode tells GradientFill whether pMesh points at GRADIENT_RECT or at GRADIENT_TRIANGLE
// records.
enum : ULONG { GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2 };
// Fonts
enum : int { FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400,
    // FW_NORMAL and FW_REGULAR are both 400. FW_DONTCARE, which is 0, is what a default LOGFONT's
    // lfWeight holds.
    FW_REGULAR = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800,
    FW_HEAVY = 900 };
enum : BYTE { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255 };
enum : BYTE { OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7,
    CLIP_DEFAULT_PRECIS = 0 };
enum : BYTE { DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5, CLEARTYPE_NATURAL_QUALITY = 6 };
// Pitch sits in the low bits and family in the high nibble, so one byte carries both; for example,
// FIXED_PITCH | FF_MODERN is 0x31.
enum : BYTE { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0,
    FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50 };
enum : BYTE { TMPF_FIXED_PITCH = 1, TMPF_VECTOR = 2, TMPF_TRUETYPE = 4, TMPF_DEVICE = 8 };
enum : DWORD { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };
enum : DWORD { NTM_REGULAR = 0x40, NTM_BOLD = 0x20, NTM_ITALIC = 1 };
// DrawText
enum : UINT { DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
    // DT_TOP and DT_LEFT are 0, so they are the defaults and cannot be tested with &. The menu
    // layout uses DT_CALCRECT with DT_SINGLELINE to measure a caption into an empty rectangle
    // without drawing it.
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
    DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
    DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000,
    DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000, DT_HIDEPREFIX = 0x100000,
    DT_PREFIXONLY = 0x200000 };
// DrawEdge
enum : UINT { BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4,
    // EDGE_RAISED works out to 0x5 and EDGE_SUNKEN to 0xA, the same values as BDR_RAISED and
    // BDR_SUNKEN. EDGE_ETCHED is 0x6 and EDGE_BUMP is 0x9; each mixes an outer border and an inner
    // border of opposite kinds.
    BDR_SUNKENINNER = 0x8, BDR_OUTER = 0x3, BDR_INNER = 0xC, BDR_RAISED = 0x5, BDR_SUNKEN = 0xA,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER };
// The side bits combine into the named corners, and BF_RECT is all four. Each BF_DIAGONAL_END
// value is BF_DIAGONAL plus two side bits; for example, 0x16 is BF_DIAGONAL | BF_TOP | BF_RIGHT.
// The flags from BF_MIDDLE upward sit above the side bits and can be ORed onto any of them.
enum : UINT { BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_TOPLEFT = 0x3,
    BF_TOPRIGHT = 0x6, BF_BOTTOMLEFT = 0x9, BF_BOTTOMRIGHT = 0xC, BF_RECT = 0xF,
    BF_DIAGONAL = 0x10, BF_DIAGONAL_ENDTOPRIGHT = 0x16, BF_DIAGONAL_ENDTOPLEFT = 0x13,
    BF_DIAGONAL_ENDBOTTOMLEFT = 0x19, BF_DIAGONAL_ENDBOTTOMRIGHT = 0x1C, BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000 };
// DrawFrameControl
enum : UINT { DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4, DFC_POPUPMENU = 5 };
// The low values name a part and repeat from one DFC_ type to the next (DFCS_MENUARROW and
// DFCS_SCROLLUP are both 0), so they only mean something together with uType. The state flags
// start at 0x100 and are ORed onto the part.
enum : UINT { DFCS_CAPTIONCLOSE = 0, DFCS_CAPTIONMIN = 1, DFCS_CAPTIONMAX = 2,
    DFCS_CAPTIONRESTORE = 3, DFCS_CAPTIONHELP = 4, DFCS_MENUARROW = 0, DFCS_MENUCHECK = 1,
    DFCS_MENUBULLET = 2, DFCS_MENUARROWRIGHT = 4, DFCS_SCROLLUP = 0, DFCS_SCROLLDOWN = 1,
    DFCS_SCROLLLEFT = 2, DFCS_SCROLLRIGHT = 3, DFCS_SCROLLCOMBOBOX = 5, DFCS_SCROLLSIZEGRIP = 8,
    DFCS_SCROLLSIZEGRIPRIGHT = 0x10, DFCS_BUTTONCHECK = 0, DFCS_BUTTONRADIOIMAGE = 1,
    DFCS_BUTTONRADIOMASK = 2, DFCS_BUTTONRADIO = 4, DFCS_BUTTON3STATE = 8, DFCS_BUTTONPUSH = 0x10,
    DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400, DFCS_TRANSPARENT = 0x800,
    DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000 };
// System colours
enum : int { COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_DESKTOP = 1, COLOR_ACTIVECAPTION = 2,
    // Several names share one index (COLOR_BTNFACE and COLOR_3DFACE are both 15, and four names
    // are 20), so a table indexed by these values has one slot per number, not one per name.
    COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_3DFACE = 15, COLOR_BTNSHADOW = 16,
    COLOR_3DSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20, COLOR_3DHIGHLIGHT = 20, COLOR_3DHILIGHT = 20, COLOR_BTNHILIGHT = 20,
    COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30 };
// COLOR_MENUBAR, at 30, is the largest index above, so a table of 31 colours has a slot for every
// name. A SetSysColorOverride table has this length.
inline constexpr int QOZ_SYSCOLOR_COUNT = 31;

// ---------------------------------------------------------------------------------------------
// Device contexts
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);
DWORD GetObjectType(HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Answers the object of the same kind that was selected before. The menu code keeps this answer
// and selects it back after drawing, before it deletes any font it created.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
BOOL DeleteObject(HGDIOBJ ho);
int GetObject(HGDIOBJ h, int c, LPVOID pv);
// Stock objects are addressed by the indices above. The menu code selects DEFAULT_GUI_FONT this
// way and never deletes it.
HGDIOBJ GetStockObject(int i);
BOOL GdiFlush();

// The origin and extent setters pass the previous value back through their last pointer.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* lpsz);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* lpsz);
BOOL GetViewportExtEx(HDC hdc, SIZE* lpsz);
BOOL GetWindowExtEx(HDC hdc, SIZE* lpsz);
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
// Converts c points in place between logical and device coordinates, using the DC's current
// mapping.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);

int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt);
int SetArcDirection(HDC hdc, int dir);
int GetArcDirection(HDC hdc);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
int SetGraphicsMode(HDC hdc, int mode);

// ---------------------------------------------------------------------------------------------
// Pens, brushes, palettes
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
// cStyle and pstyle give the user dash lengths used with PS_USERSTYLE.
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP hbm);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
HBRUSH CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage);
HPALETTE CreatePalette(const LOGPALETTE* plpal);
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);
UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries);
UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// ---------------------------------------------------------------------------------------------
// Regions and clipping
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN CreateEllipticRgnIndirect(const RECT* lprect);
// iMode is ALTERNATE or WINDING and decides which areas of a self-overlapping outline are inside.
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
HRGN CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode);
// hrgnDst receives the result. The int answer is one of ERROR, NULLREGION, SIMPLEREGION or
// COMPLEXREGION.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
int OffsetRgn(HRGN hrgn, int x, int y);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL RectInRegion(HRGN hrgn, const RECT* lprect);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
// Called with a null lpRgnData, it answers the number of bytes needed, so a caller sizes a buffer
// with one call and fills it with a second.
DWORD GetRegionData(HRGN hrgn, DWORD nCount, RGNDATA* lpRgnData);
// The transform is not supported and must be null.
HRGN ExtCreateRegion(const void* lpx, DWORD nCount, const RGNDATA* lpData);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
BOOL PaintRgn(HDC hdc, HRGN hrgn);
BOOL InvertRgn(HDC hdc, HRGN hrgn);
int SelectClipRgn(HDC hdc, HRGN hrgn);
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
int GetClipRgn(HDC hdc, HRGN hrgn);
int GetClipBox(HDC hdc, LPRECT lprect);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int x, int y);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* lprect);

// ---------------------------------------------------------------------------------------------
// Lines, shapes and paths
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
BOOL PolylineTo(HDC hdc, const POINT* apt, int cpt);
BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);
BOOL PolyBezier(HDC hdc, const POINT* apt, DWORD cpt);
BOOL PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL ArcTo(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// FillRect and FrameRect take the brush as an argument instead of using the selected one; the menu
// paints with GetSysColorBrush brushes this way.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
BOOL InvertRect(HDC hDC, const RECT* lprc);
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL AbortPath(HDC hdc);
BOOL CloseFigure(HDC hdc);
BOOL StrokePath(HDC hdc);
BOOL FillPath(HDC hdc);
BOOL StrokeAndFillPath(HDC hdc);
HRGN PathToRegion(HDC hdc);
BOOL SelectClipPath(HDC hdc, int mode);

// ---------------------------------------------------------------------------------------------
// Bitmaps and blits
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
HBITMAP CreateBitmapIndirect(const BITMAP* pbm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// ppvBits receives a pointer to the section's pixels, which the caller can write directly.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD offset);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits, const BITMAPINFO* pbmi, UINT iUsage);
BOOL GetBitmapDimensionEx(HBITMAP hbit, SIZE* lpsize);
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);
UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq);
UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD* prgbq);
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT ColorUse);
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
    int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
    UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
    int ySrc, int wSrc, int hSrc, DWORD rop);
BOOL MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc,
    int ySrc, HBITMAP hbmMask, int xMask, int yMask, DWORD rop);
BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);
BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);
// pMesh points to nMesh GRADIENT_RECT or GRADIENT_TRIANGLE records, as ulMode says, and their
// fields index pVertex, which holds nVertex entries.
BOOL GradientFill(HDC hdc, TRIVERTEX* pVertex, ULONG nVertex, void* pMesh, ULONG nMesh, ULONG ulMode);

// ---------------------------------------------------------------------------------------------
// Fonts and text
HFONT CreateFontIndirect(const LOGFONT* lplf);
// Takes each LOGFONT field as a separate argument, in LOGFONT order, with the face name last.
HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
    DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
    DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
BOOL TextOut(HDC hdc, int x, int y, LPCWSTR lpString, int c);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx);
int DrawText(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
int DrawTextEx(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, DRAWTEXTPARAMS* lpdtp);
BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);
BOOL GetTextExtentPoint(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);
// nMaxExtent bounds how many characters lpnFit reports as fitting, and lpnDx receives the running
// extent after each character.
BOOL GetTextExtentExPoint(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, INT* lpnFit, INT* lpnDx, SIZE* lpSize);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* lptm);
UINT GetOutlineTextMetrics(HDC hdc, UINT cjCopy, OUTLINETEXTMETRIC* potm);
BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
BOOL GetCharWidth(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer);
BOOL GetCharABCWidths(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC);
int GetTextFace(HDC hdc, int c, LPWSTR lpName);
// The callbacks receive an ENUMLOGFONTEX and a NEWTEXTMETRICEX behind these pointers, as on
// the platform, so they may cast to the larger records.
using FONTENUMPROC = int (*)(const LOGFONT* lplf, const TEXTMETRIC* lptm, DWORD FontType, LPARAM lParam);
int EnumFonts(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROC lpProc, LPARAM lParam);
int EnumFontFamilies(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROC lpProc, LPARAM lParam);
int EnumFontFamiliesEx(HDC hdc, LOGFONT* lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD dwFlags);
int AddFontResourceEx(LPCWSTR name, DWORD fl, void* res);

// ---------------------------------------------------------------------------------------------
// System colours and the classic frame drawing
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);
BOOL SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues);
// Platform extension: while a table of QOZ_SYSCOLOR_COUNT colours is set, GetSysColor and
// GetSysColorBrush answer from it, so a style can lend its colours to a system window class that
// paints for it; null gives the system's colours back.
void SetSysColorOverride(const COLORREF* Colors);
const COLORREF* SysColorOverride();
// The menu draws its frame with EDGE_RAISED and BF_RECT, and each separator with EDGE_ETCHED and
// BF_TOP.
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
// uState combines a DFCS_ part with state flags. The menu passes DFC_MENU with DFCS_MENUCHECK,
// DFCS_MENUBULLET or DFCS_MENUARROW.
BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState);
