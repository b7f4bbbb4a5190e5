#pragma once
// Locale-independent case conversion and comparison of UTF-16 strings, UTF-16 to UTF-8
// conversion and zero-terminated wide-string primitives.

#include "rtl/System.h"

// Status bits of a case-folding entry.
inline constexpr Byte CFT_COMMON = 1;  // common folding
inline constexpr Byte CFT_SIMPLE = 2;  // simple folding where a full one also exists
inline constexpr Byte CFT_FULL = 4;    // full folding to several code units
inline constexpr Byte CFT_SPECIAL = 8; // Turkic special cases
inline constexpr Byte CFT_MAXTYPE = 15;

// Full foldings would change string lengths, so they stay out of the selection; the Turkic
// entries are in because the dotted capital I must lower-case to a plain i.
inline constexpr bool doti = true;
inline constexpr bool ms_unicode = false;
inline constexpr Byte QOZCaseFoldMask = doti ? CFT_COMMON + CFT_SIMPLE + CFT_SPECIAL : CFT_COMMON + CFT_SIMPLE;

// One entry of the case-folding table: 10 bytes.
struct TQOZCaseFoldEntry {
    Byte Status;
    Byte Zero;
    Word Code;
    Word Folded[3]; // 0 = unused
};
static_assert(sizeof(TQOZCaseFoldEntry) == 10);

// The table, numbered from 1 as the lookup indexes count (rcc()[0] is entry 1).
const TQOZCaseFoldEntry* rcc();
extern const int max_trans;

// UTF-8 conversion constants.
inline constexpr Cardinal UNI_REPLACEMENT_CHAR = 0xFFFD;
inline constexpr int halfShift = 10;
inline constexpr Cardinal halfBase = 0x10000;
inline constexpr Cardinal UNI_SUR_HIGH_START = 0xD800;
inline constexpr Cardinal UNI_SUR_HIGH_END = 0xDBFF;
inline constexpr Cardinal UNI_SUR_LOW_START = 0xDC00;
inline constexpr Cardinal UNI_SUR_LOW_END = 0xDFFF;
inline constexpr Byte firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
inline constexpr Cardinal byteMask = 0xBF;
inline constexpr Cardinal byteMark = 0x80;
inline constexpr char UTF8BOM[3] = {'\xEF', '\xBB', '\xBF'};

enum ConversionFlags { strictConversion, lenientConversion };
enum ConversionResult { conversionOK, sourceExhausted, targetExhausted, sourceIllegal };

String QOZUnicodeUpper(const String& S);
String QOZUnicodeLower(const String& S);
String uni2uppers(const String& S);
String uni2lowers(const String& S);
Char QOZUnicodeUpperChar(Char C);

// Ordinal comparison without case folding: -1, 0 or 1; stops at the first zero unit.
int QOZUnicodeCompareText(const String& S1, const String& S2);
bool QOZUnicodeSameText(const String& S1, const String& S2);
// Difference of the first differing units; an empty string counts as one zero unit.
int QOZUnicodeCompareStr(const String& S1, const String& S2);
int QOZUnicodeStrComp(const Char* P1, const Char* P2);
// First C in the zero-terminated P, the terminator included; null when C does not occur.
const Char* QOZUnicodeStrScan(const Char* P, Char C);
Char* QOZUnicodeStrScan(Char* P, Char C);
String QOZUnicodeGetStringOf(Char C, int Count);
void QOZFillUnicodeChar(Char* P, int Count, Char C);

// Strict conversion stops with sourceIllegal at any unpaired surrogate, keeping what was
// converted before it; lenient conversion writes U+FFFD for it.
ConversionResult QOZConvertUTF16toUTF8(const String& Source, RawByteString& Target, ConversionFlags Flags,
                                       bool AddBOM);
