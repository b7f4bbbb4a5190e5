/*
 * Case-converts UTF-16 strings through the case-folding table in kTable, compares and scans wide
 * strings, and converts UTF-16 to UTF-8. Upper- and lower-casing both go through uni_trans, which
 * looks up each code unit with GetrccIndex. For the default mask that lookup uses one of two
 * 65536-entry indexes built on first use; for any other mask it scans the table. The conversion
 * routine pairs surrogates, writes each code point with PutUTF8 and may prepend a byte order mark.
 */
#include "core/QOZUnicode.h"

#include <vector>

namespace {

// Entries keep the included file's order, and lookups number them from 1 so that 0 can mean no
// entry.
const TQOZCaseFoldEntry kTable[] = {
#include "core/QOZUnicodeTable.inc"
};

// Entry number (1-based) for every code unit, 0 when none: the first entry in table order
// whose status is in the mask and whose key matches. Upper-casing keys on the folded form,
// lower-casing on the code.
struct TIndex {
    std::vector<Word> Entry;
    explicit TIndex(bool ByFolded, Byte Mask) : Entry(65536, 0) {
        for (int i = QOZ_CASEFOLD_COUNT; i >= 1; --i) { // backwards, so the first entry wins
            const TQOZCaseFoldEntry& e = kTable[i - 1];
            // Folded[0] alone is the key, so an entry with several folded units is found by its
            // first unit and fully matched later by checkstr.
            if (e.Status & Mask) Entry[ByFolded ? e.Folded[0] : e.Code] = Word(i);
        }
    }
};

const TIndex& LowerToUpperList() {
    static const TIndex index(true, QOZCaseFoldMask);
    return index;
}
const TIndex& UpperToLowerList() {
    static const TIndex index(false, QOZCaseFoldMask);
    return index;
}

int GetrccIndex(Char U, bool ToUpper, Byte Mask) {
    // Only the default mask has prebuilt indexes; any other mask scans the table in order and
    // returns the first match, as an index would.
    if (Mask == QOZCaseFoldMask) return (ToUpper ? LowerToUpperList() : UpperToLowerList()).Entry[U];
    for (int i = 1; i <= QOZ_CASEFOLD_COUNT; ++i) {
        const TQOZCaseFoldEntry& e = kTable[i - 1];
        if ((e.Status & Mask) && (ToUpper ? e.Folded[0] : e.Code) == U) return i;
    }
    return 0;
}

// How many of the entry's folded units match S at Index: all of them or 0.
int checkstr(const String& S, std::size_t Index, const Word* Units) {
    int n = 0;
    while (n < 3 && Units[n] != 0) {
        if (Index + n >= S.size() || S[Index + n] != Units[n]) return 0;
        ++n;
    }
    return n;
}

// S is taken by value and edited in place; p always ends on the last unit written, so units
// written here are not looked up again.
String uni_trans(String S, bool ToUpper, Byte Mask) {
    for (std::size_t p = 0; p < S.size(); ++p) {
        int idx = GetrccIndex(S[p], ToUpper, Mask);
        if (idx == 0) continue;
        const TQOZCaseFoldEntry& e = kTable[idx - 1];
        if (!(e.Status & Mask)) continue;
        if (ToUpper) {
            int n = checkstr(S, p, e.Folded);
            if (n > 0) {
                // Replaces the n matched units by one code unit: it erases n-1 of them from p and
                // overwrites the one left at p, so with n=1 only the overwrite happens.
                S.erase(p, std::size_t(n - 1));
                S[p] = e.Code;
            }
        } else if (S[p] == e.Code) {
            S[p] = e.Folded[0];
            for (int k = 1; k < 3 && e.Folded[k] != 0; ++k) S.insert(S.begin() + std::ptrdiff_t(++p), Char(e.Folded[k]));
        }
    }
    return S;
}

Char uni_trans_char(Char C, bool ToUpper) {
    int idx = GetrccIndex(C, ToUpper, QOZCaseFoldMask);
    if (idx == 0) return C;
    const TQOZCaseFoldEntry& e = kTable[idx - 1];
    if (ToUpper) return C == e.Folded[0] ? Char(e.Code) : C;
    return C == e.Code ? Char(e.Folded[0]) : C;
}

void PutUTF8(RawByteString& Target, Cardinal ch) {
    // Example: U+00E9 needs 2 bytes; the loop puts (0xE9|0x80)&0xBF = 0xA9 in buf[1] and leaves 3,
    // and buf[0] becomes 3|0xC0 = 0xC3.
    int bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    char buf[4];
    for (int i = bytes - 1; i > 0; --i) {
        buf[i] = char((ch | byteMark) & byteMask);
        ch >>= 6;
    }
    buf[0] = char(ch | firstByteMark[bytes]);
    Target.append(buf, std::size_t(bytes));
}

} // namespace

const TQOZCaseFoldEntry* rcc() { return kTable; }
const int max_trans = QOZ_CASEFOLD_COUNT;

String uni2uppers(const String& S) { return uni_trans(S, true, QOZCaseFoldMask); }
String uni2lowers(const String& S) { return uni_trans(S, false, QOZCaseFoldMask); }
String QOZUnicodeUpper(const String& S) { return S.empty() ? S : uni2uppers(S); }
String QOZUnicodeLower(const String& S) { return S.empty() ? S : uni2lowers(S); }
Char QOZUnicodeUpperChar(Char C) { return uni_trans_char(C, true); }

int QOZUnicodeCompareText(const String& S1, const String& S2) {
    for (std::size_t i = 0;; ++i) {
        // Past the end of a string its units count as 0, so "ab" against "abc" meets 0 against 'c'
        // at i=2 and returns -1.
        Char a = i < S1.size() ? S1[i] : 0;
        Char b = i < S2.size() ? S2[i] : 0;
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
}

bool QOZUnicodeSameText(const String& S1, const String& S2) {
    // Both sides are upper-cased with the default mask first, so case differences the table covers
    // vanish before the ordinal compare.
    return QOZUnicodeCompareText(QOZUnicodeUpper(S1), QOZUnicodeUpper(S2)) == 0;
}

int QOZUnicodeCompareStr(const String& S1, const String& S2) { return QOZUnicodeStrComp(S1.c_str(), S2.c_str()); }

int QOZUnicodeStrComp(const Char* P1, const Char* P2) {
    // The loop is bounded by P2's length plus its terminator; P1 must stay readable until it
    // differs or ends.
    std::size_t len = std::char_traits<Char>::length(P2) + 1;
    for (std::size_t i = 0; i < len; ++i) {
        if (P1[i] != P2[i]) return int(P1[i]) - int(P2[i]);
        if (P1[i] == 0) break;
    }
    return 0;
}

const Char* QOZUnicodeStrScan(const Char* P, Char C) {
    for (;; ++P) {
        if (*P == C) return P;
        if (*P == 0) return nullptr;
    }
}
Char* QOZUnicodeStrScan(Char* P, Char C) {
    return const_cast<Char*>(QOZUnicodeStrScan(static_cast<const Char*>(P), C));
}

String QOZUnicodeGetStringOf(Char C, int Count) { return Count > 0 ? String(std::size_t(Count), C) : String(); }

void QOZFillUnicodeChar(Char* P, int Count, Char C) {
    for (int i = 0; i < Count; ++i) P[i] = C;
}

ConversionResult QOZConvertUTF16toUTF8(const String& Source, RawByteString& Target, ConversionFlags Flags,
                                       bool AddBOM) {
    Target.clear();
    ConversionResult result = conversionOK;
    for (std::size_t i = 0; i < Source.size(); ++i) {
        Cardinal ch = Source[i];
        bool lone = false;
        if (ch >= UNI_SUR_HIGH_START && ch <= UNI_SUR_HIGH_END) {
            Cardinal low = i + 1 < Source.size() ? Source[i + 1] : 0;
            if (low >= UNI_SUR_LOW_START && low <= UNI_SUR_LOW_END) {
                // Example: 0xD83D then 0xDE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600, and
                // i skips the low half.
                ch = ((ch - UNI_SUR_HIGH_START) << halfShift) + (low - UNI_SUR_LOW_START) + halfBase;
                ++i;
            } else
                lone = true;
        } else if (ch >= UNI_SUR_LOW_START && ch <= UNI_SUR_LOW_END)
            lone = true;
        if (lone) {
            // A surrogate on its own is no character: writing it as three bytes would give
            // text that no UTF-8 reader accepts.
            if (Flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            ch = UNI_REPLACEMENT_CHAR;
        }
        PutUTF8(Target, ch);
    }
    // The mark is added only when the output does not already start with it, which happens when
    // the input begins with U+FEFF.
    if (AddBOM && Target.compare(0, 3, UTF8BOM, 3) != 0) Target.insert(0, UTF8BOM, 3);
    return result;
}
