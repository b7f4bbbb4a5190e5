#pragma once
// The string routines that the whole library shares. Character positions are 1-based with 0
// for "not found"; field indexes of coded (delimited) strings are 0-based. A blank string is
// empty or spaces only. Routines named "Ansi" work on 8-bit text in the ANSI code page.

#include "rtl/Types.h"

#include <vector>

class TStream;
class TStrings;
class TFont;

inline constexpr Char QOZSpace = 32, QOZTab = 9, QOZCR = 13, QOZLF = 10, QOZFF = 12, QOZBEL = 7, QOZBS = 8,
                      QOZESCAPE = 27;
inline constexpr AnsiChar QOZAnsiSpace = 32, QOZAnsiTab = 9, QOZAnsiCR = 13, QOZAnsiLF = 10, QOZAnsiFF = 12,
                          QOZAnsiBEL = 7, QOZAnsiBS = 8, QOZAnsiESCAPE = 27;
inline constexpr WideChar QOZWideSpace = 32, QOZWideTab = 9, QOZWideCR = 13, QOZWideLF = 10, QOZWideFF = 12,
                          QOZWideBEL = 7, QOZWideBS = 8, QOZWideESCAPE = 27;
inline constexpr const Char* QOZCRLF = u"\r\n";
inline constexpr const AnsiChar* QOZAnsiCRLF = "\r\n";
inline constexpr const WideChar* QOZWideCRLF = u"\r\n";
// Multiplier and increment of the key encoding.
inline constexpr Word QOZCR1 = 52845;
inline constexpr Word QOZCR2 = 22719;

// A set of 8-bit characters.
using TQOZAnsiCharSet = TSet<Byte, 256>;

// Character classes, by the Unicode character properties (not the user's locale).
bool QOZIsCharAlpha(Char C);
bool QOZIsCharAlphaNumeric(Char C);
bool QOZIsCharUpper(Char C);
bool QOZIsCharLower(Char C);
bool QOZCharInSet(Char C, const TQOZAnsiCharSet& CharSet);

// Tests, positions and pieces.
bool QOZEmpty(const String& S);
int QOZCount(const String& S, Char C);
int QOZBackPos(Char C, const String& S);
int QOZLastPos(const String& Sub, const String& S);
int QOZAnsiPosEx(const AnsiString& Sub, const AnsiString& S, int Offset = 1);
bool QOZStrStartsWith(const Char* P, const Char* Prefix);
bool QOZContainsAt(const String& S, int Index, const String& Sub);
String QOZGetFirstString(const String& S, Char C);
String QOZGetSecondString(const String& S, Char C);
String QOZGetRightTrimmedString(const String& S, Char C);
String QOZExtractStr(String& S, int Index, int Count);

// Building and trimming.
String QOZFillString(int Count, Char C);
String QOZTrim(const String& S);
String QOZSlashAdd(const String& S);
String QOZSlashRemove(const String& S);

// Coded strings: fields joined by one delimiter, without quoting.
String QOZCodeString(const std::vector<String>& Values, Char Delim);
String QOZCodeInt(const std::vector<Integer>& Values, Char Delim);
WideString QOZWideCodeInt(const std::vector<Integer>& Values, Char Delim);
String QOZGetCodedString(const String& S, Char Delim, int Index);
void QOZSetCodedString(String& S, const String& Value, Char Delim, int Index);
// Replaces List's lines by the fields of S; an empty field counts except after a trailing
// delimiter. A null List or an empty S leaves the list alone.
void QOZParseToStrList(const String& S, Char Delim, TStrings* List);

// Hexadecimal numbers: an optional "$", blanks around, an optional sign. EConvertError when the
// text is no hexadecimal number or does not fit in 32 bits.
Integer QOZAnsiH2D(const AnsiString& S);
Integer QOZH2D(const String& S);
Integer QOZH2DDef(const String& S, Integer Default);

// Text forms used by the settings store.
String QOZPointToString(const TPoint& P);
TPoint QOZStringToPoint(const String& S);
// Name, size in points, colour text, then 1 or 0 for bold, italic, underline and strike-out,
// joined by ",". A name with "," in it cannot be read back.
String QOZFontToString(TFont* Font);
// Changes Font only for a text of exactly seven fields. An unreadable size gives 10; an unknown
// colour or a style flag that is not a number raises EConvertError.
void QOZStringToFont(const String& S, TFont* Font);
String QOZRectToString(const TRect& R);
TRect QOZStringToRect(const String& S);

// 8-bit string streaming: the bytes alone, no length and no terminator.
Integer QOZAnsiStringToStream(const AnsiString& S, TStream* Stream);
AnsiString QOZAnsiStreamToString(TStream* Stream, Integer Count);

// Comparison and case by the library's own Unicode tables.
String QOZUpperCase(const String& S);
String QOZLowerCase(const String& S);
Char QOZUpperCaseChar(Char C);
bool QOZSameText(const String& S1, const String& S2);
int QOZCompareStr(const String& S1, const String& S2);

// Encodings of the settings store: XOR with a running 16-bit key, and a 6-bit text form.
AnsiString QOZAnsiEncode(const AnsiString& S, Word Key);
AnsiString QOZAnsiDecode(const AnsiString& S, Word Key);
String QOZEncode(const String& S, Word Key);
String QOZDecode(const String& S, Word Key);
AnsiString QOZAnsiEncode64(const AnsiString& S);
AnsiString QOZAnsiDecode64(const AnsiString& S);
String QOZEncode64(const String& S);
String QOZDecode64(const String& S);
