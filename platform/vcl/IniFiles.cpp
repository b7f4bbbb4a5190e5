// INI files.

#include "vcl/IniFiles.h"

#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_CLASS(EIniFileException)
IMPLEMENT_CLASS(TCustomIniFile)
IMPLEMENT_CLASS(TIniFile)
IMPLEMENT_CLASS(TMemIniFile)

namespace {

// The text of an INI file as lines, with what is needed to write it back the same way.
struct TIniText {
    // Lines hold the text without line ends. Enc, Bom and Crlf record how the file was stored so
    // WriteIniText can reproduce it.
    std::vector<String> Lines;
    const TEncoding* Enc = TEncoding::ANSI();
    bool Bom = false;
    bool Crlf = true;
};

// False when the file does not exist or cannot be read.
bool ReadIniText(const String& FileName, TIniText& T, const TEncoding* Forced = nullptr) {
    // Resets T first, so a false return leaves no lines with the ANSI, no-BOM, CRLF defaults.
    T = TIniText();
    std::string path = UTF8Encode(FileName);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried; any other read error returns false.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, std::size_t(n));
    }
    ::close(fd);
    const Byte* data = reinterpret_cast<const Byte*>(bytes.data());
    std::size_t skip = 0;
    if (Forced) {
        T.Enc = Forced;
        TBytes pre = Forced->GetPreamble();
        // With a forced encoding, its preamble is skipped only when the file starts with it. A
        // file without the preamble is still decoded in the forced encoding.
        if (!pre.empty() && bytes.size() >= pre.size() && std::memcmp(data, pre.data(), pre.size()) == 0) skip = pre.size();
    } else {
        const TEncoding* enc = nullptr;
        // GetBufferEncoding returns the length of the preamble it recognised and sets enc. Without
        // a recognised encoding, reading falls back to ANSI.
        skip = std::size_t(TEncoding::GetBufferEncoding(data, bytes.size(), enc));
        T.Enc = enc ? enc : TEncoding::ANSI();
    }
    // Bom records whether a preamble was present, so a rewrite keeps it or leaves it out as found.
    T.Bom = skip > 0;
    String text = T.Enc->GetString(data + skip, bytes.size() - skip);
    // CRLF is kept when any CRLF appears or when there is no LF at all, as in a single-line file.
    // A file using bare LF is written back with LF.
    T.Crlf = text.find(u"\r\n") != String::npos || text.find(u'\n') == String::npos;
    std::size_t start = 0;
    // CR, LF and CRLF each end a line, so "a\r\nb\n\nc" gives "a", "b", "", "c". A final line end
    // adds no empty line.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            T.Lines.push_back(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    // The last line is kept even when it has no line end.
    if (start < text.size()) T.Lines.push_back(text.substr(start));
    return true;
}

// Replaces the file in one step: the text goes to a temporary file that is renamed over it.
void WriteIniText(const String& FileName, const TIniText& T) {
    if (FileName.empty()) throw EIniFileException(u"Unable to write to an INI file without a name");
    String text;
    const Char* eol = T.Crlf ? u"\r\n" : u"\n";
    // Every line gets a line end, the last one included.
    for (const String& l : T.Lines) text += l + eol;
    TBytes bytes = T.Bom ? T.Enc->GetPreamble() : TBytes();
    TBytes body = T.Enc->GetBytes(text);
    bytes.insert(bytes.end(), body.begin(), body.end());

    // A nonzero result is taken as an errno value for the message.
    if (int err = WriteFileAtomically(UTF8Encode(FileName), bytes.data(), bytes.size()))
        throw EIniFileException(Format(u"Unable to write to %s (%s)", {FileName, Str(std::strerror(err))}));
}

enum TLineKind { lkOther, lkSection, lkKey };

// What a line of a file is; Name and Value come trimmed.
TLineKind Classify(const String& Line, String& Name, String& Value) {
    String t = Trim(Line);
    // Lines that are blank or start with ';' after trimming are neither sections nor keys.
    if (t.empty() || t[0] == u';') return lkOther;
    if (t[0] == u'[') {
        auto close = t.find(u']');
        // A '[' without ']' is not a header. Text after the first ']' is ignored, so "[a] x" is
        // section "a".
        if (close == String::npos) return lkOther;
        Name = Trim(t.substr(1, close - 1));
        return lkSection;
    }
    auto eq = t.find(u'=');
    if (eq == String::npos) return lkOther;
    // Only the right side needs trimming because the line is already trimmed. "=x" is a key with
    // an empty name, and "a=b=c" has the value "b=c".
    Name = TrimRight(t.substr(0, eq));
    Value = Trim(t.substr(eq + 1));
    return lkKey;
}

// The line range [Begin, End) of a section's body in a file, Header its header line.
struct TSectionRange {
    // Header is the header line, and Begin..End is the body up to the next header. If nothing
    // matched, Found is false and End is the line count.
    std::size_t Header = 0, Begin = 0, End = 0;
    bool Found = false;
};

TSectionRange FindSectionLines(const std::vector<String>& Lines, const String& Section) {
    TSectionRange r;
    String name, value;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        TLineKind k = Classify(Lines[i], name, value);
        if (k != lkSection) continue;
        // Only the first matching section counts. Its body ends at the next header of any name,
        // and later headers with the same name are never searched.
        if (r.Found) {
            r.End = i;
            return r;
        }
        // Section names match case-insensitively.
        if (AnsiSameText(name, Section)) {
            r.Found = true;
            r.Header = i;
            r.Begin = i + 1;
        }
    }
    r.End = Lines.size();
    return r;
}

// The line of Ident inside a section range, or npos.
std::size_t FindKeyLine(const std::vector<String>& Lines, const TSectionRange& R, const String& Ident,
                        String* Value = nullptr) {
    String name, value;
    // Returns the first key in the body whose name matches, ignoring case.
    for (std::size_t i = R.Begin; i < R.End; ++i)
        if (Classify(Lines[i], name, value) == lkKey && AnsiSameText(name, Ident)) {
            if (Value) *Value = value;
            return i;
        }
    return String::npos;
}

bool HasLineBreak(const String& S) { return S.find_first_of(u"\r\n") != String::npos; }

// Returns -1 for any character that is not a hexadecimal digit.
int HexValue(Char c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomIniFile

void TCustomIniFile::CheckWritable(const String& Section, const String& Ident, const String& Value) const {
    String ident = Trim(Ident);
    // Rejects anything that would read back differently: line breaks anywhere, ']' in a section,
    // '=' in a key, or a key that would start a header or comment. Spaces around the key are
    // ignored in the check.
    if (HasLineBreak(Section) || Section.find(u']') != String::npos || HasLineBreak(Ident) ||
        ident.find(u'=') != String::npos || (!ident.empty() && (ident[0] == u'[' || ident[0] == u';')) ||
        HasLineBreak(Value))
        throw EIniFileException(
            Format(u"Unable to write to %s: [%s] %s cannot be stored in an INI file", {FFileName, Section, Ident}));
}

bool TCustomIniFile::SectionExists(const String& Section) {
    TStringList keys;
    // Goes through ReadSection, so here a section with no keys counts as absent.
    ReadSection(Section, &keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
    TStringList keys;
    ReadSection(Section, &keys);
    return keys.IndexOf(Ident) >= 0;
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    String s = ReadString(Section, Ident, String());
    // A "0x" prefix is rewritten, so "0x1F" becomes "$1F" before StrToIntDef; "0x" alone is left
    // as is. A missing or unparsable value gives Default.
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s = u"$" + s.substr(2);
    return StrToIntDef(s, Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

Int64 TCustomIniFile::ReadInt64(const String& Section, const String& Ident, Int64 Default) {
    String s = ReadString(Section, Ident, String());
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s = u"$" + s.substr(2);
    return StrToInt64Def(s, Default);
}

void TCustomIniFile::WriteInt64(const String& Section, const String& Ident, Int64 Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
    // Any nonzero integer reads as true; a missing or non-numeric value gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    WriteString(Section, Ident, Value ? u"1" : u"0");
}

Double TCustomIniFile::ReadFloat(const String& Section, const String& Name, Double Default) {
    String s = ReadString(Section, Name, String());
    Double v;
    // An empty value skips parsing and gives Default.
    return !s.empty() && TryStrToFloat(s, v) ? v : Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Name, Double Value) {
    WriteString(Section, Name, FloatToStr(Value));
}

namespace {

// A missing or unreadable value gives the default.
TDateTime ReadParsedDate(TCustomIniFile& Ini, const String& Section, const String& Name, TDateTime Default,
    bool (*TryParse)(const String&, TDateTime&)) {
    String s = Ini.ReadString(Section, Name, String());
    TDateTime v;
    return !s.empty() && TryParse(s, v) ? v : Default;
}

} // namespace

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Name, TDateTime Default) {
    return ReadParsedDate(*this, Section, Name, Default, &TryStrToDate);
}

void TCustomIniFile::WriteDate(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Name, TDateTime Default) {
    return ReadParsedDate(*this, Section, Name, Default, &TryStrToDateTime);
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Name, TDateTime Default) {
    return ReadParsedDate(*this, Section, Name, Default, &TryStrToTime);
}

void TCustomIniFile::WriteTime(const String& Section, const String& Name, TDateTime Value) {
    WriteString(Section, Name, TimeToStr(Value));
}

Integer TCustomIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
    String text = ReadString(Section, Name, String());
    TBytes bytes;
    bytes.reserve(text.size() / 2);
    // Decodes pairs of hex digits in either case until the first pair with a non-digit, so
    // "0a1Fz9" gives 0x0A and 0x1F. A trailing odd digit is dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int h = HexValue(text[i]), l = HexValue(text[i + 1]);
        if (h < 0 || l < 0) break;
        bytes.push_back(Byte(h * 16 + l));
    }
    // If nothing was decoded, nothing is written and 0 is returned.
    if (bytes.empty()) return 0;
    Int64 start = Value->Position();
    Value->WriteBuffer(bytes.data(), Integer(bytes.size()));
    // Memory streams are rewound to where writing started, so the caller can read the bytes back.
    // Other streams are left after the written bytes.
    if (dynamic_cast<TCustomMemoryStream*>(Value)) Value->SetPosition(start);
    return Integer(bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    // Only the bytes from the current position to the end are stored, and reading them moves the
    // stream to its end.
    Int64 count = Value->Size() - Value->Position();
    if (count < 0) count = 0;
    // Each byte becomes two characters, so the count is capped at INT_MAX / 2.
    if (count > INT_MAX / 2) throw EIniFileException(Format(u"Unable to write to %s: value too large", {FFileName}));
    TBytes bytes(static_cast<std::size_t>(count));
    if (count) Value->ReadBuffer(bytes.data(), Integer(count));
    String text;
    text.reserve(bytes.size() * 2);
    for (Byte b : bytes) {
        // Digits are upper case with the high nibble first, so 0x3C becomes "3C".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    WriteString(Section, Name, text);
}

void TCustomIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    TStringList keys;
    ReadSection(Section, &keys);
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        // Each key is read again with ReadString: one section read plus one read per key.
        for (Integer i = 0; i < keys.Count(); ++i)
            Strings->Add(keys[i] + u"=" + ReadString(Section, keys[i], String()));
    } catch (...) {
        // EndUpdate runs on both paths, so a throw does not leave Strings in update mode.
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TIniFile

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    // Every TIniFile call reads the file again; nothing is cached between calls.
    TIniText t;
    if (!ReadIniText(FFileName, t)) return Default;
    TSectionRange r = FindSectionLines(t.Lines, Trim(Section));
    String value;
    // The value comes back trimmed by Classify. A missing file, section or key gives Default.
    if (r.Found && FindKeyLine(t.Lines, r, Trim(Ident), &value) != String::npos) return value;
    return Default;
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    CheckWritable(Section, Ident, Value);
    // All three are trimmed, so spaces around a value are never stored.
    String section = Trim(Section), ident = Trim(Ident), value = Trim(Value);
    TIniText t;
    // A missing or unreadable file leaves t empty, and the write then creates the file from this
    // one key.
    ReadIniText(FFileName, t);
    TSectionRange r = FindSectionLines(t.Lines, section);
    if (!r.Found) {
        // A new section goes at the end of the file with its single key.
        t.Lines.push_back(u"[" + section + u"]");
        t.Lines.push_back(ident + u"=" + value);
    } else if (std::size_t at = FindKeyLine(t.Lines, r, ident); at != String::npos) {
        String name, old;
        Classify(t.Lines[at], name, old);
        // An unchanged value does not rewrite the file.
        if (old == value) return;
        t.Lines[at] = name + u"=" + value; // the key keeps its spelling
    } else {
        // After the section's last key, so trailing blank lines and comments stay below it.
        std::size_t insertAt = r.Begin;
        String name, old;
        // With no keys in the body, insertAt stays at Begin and the key goes directly under the
        // header.
        for (std::size_t i = r.Begin; i < r.End; ++i)
            if (Classify(t.Lines[i], name, old) == lkKey) insertAt = i + 1;
        t.Lines.insert(t.Lines.begin() + std::ptrdiff_t(insertAt), ident + u"=" + value);
    }
    // Rewrites the whole file in the encoding, BOM and line ends that were found.
    WriteIniText(FFileName, t);
}

bool TIniFile::SectionExists(const String& Section) {
    TIniText t;
    return ReadIniText(FFileName, t) && FindSectionLines(t.Lines, Trim(Section)).Found;
}

bool TIniFile::ValueExists(const String& Section, const String& Ident) {
    TIniText t;
    if (!ReadIniText(FFileName, t)) return false;
    TSectionRange r = FindSectionLines(t.Lines, Trim(Section));
    return r.Found && FindKeyLine(t.Lines, r, Trim(Ident)) != String::npos;
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) {
    TIniText t;
    std::vector<String> keys;
    if (ReadIniText(FFileName, t)) {
        TSectionRange r = FindSectionLines(t.Lines, Trim(Section));
        String name, value;
        // A key that appears twice in the section is listed once, with its first spelling.
        for (std::size_t i = r.Begin; r.Found && i < r.End; ++i)
            if (Classify(t.Lines[i], name, value) == lkKey &&
                std::none_of(keys.begin(), keys.end(), [&](const String& k) { return AnsiSameText(k, name); }))
                keys.push_back(name);
    }
    // A missing file or section still clears Strings and leaves it empty.
    Strings->BeginUpdate();
    Strings->Clear();
    for (const String& k : keys) Strings->Add(k);
    Strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings* Strings) {
    TIniText t;
    std::vector<String> names;
    if (ReadIniText(FFileName, t)) {
        String name, value;
        // Names are taken from every header in the file, once each, ignoring case.
        for (const String& l : t.Lines)
            if (Classify(l, name, value) == lkSection &&
                std::none_of(names.begin(), names.end(), [&](const String& k) { return AnsiSameText(k, name); }))
                names.push_back(name);
    }
    Strings->BeginUpdate();
    Strings->Clear();
    for (const String& n : names) Strings->Add(n);
    Strings->EndUpdate();
}

void TIniFile::EraseSection(const String& Section) {
    TIniText t;
    if (!ReadIniText(FFileName, t)) return;
    TSectionRange r = FindSectionLines(t.Lines, Trim(Section));
    if (!r.Found) return;
    // Removes the header and its body up to the next header, for the first section of that name
    // only.
    t.Lines.erase(t.Lines.begin() + std::ptrdiff_t(r.Header), t.Lines.begin() + std::ptrdiff_t(r.End));
    WriteIniText(FFileName, t);
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
    TIniText t;
    if (!ReadIniText(FFileName, t)) return;
    TSectionRange r = FindSectionLines(t.Lines, Trim(Section));
    if (!r.Found) return;
    std::size_t at = FindKeyLine(t.Lines, r, Trim(Ident));
    if (at == String::npos) return;
    // Removes only the first matching key line.
    t.Lines.erase(t.Lines.begin() + std::ptrdiff_t(at));
    WriteIniText(FFileName, t);
}

// ---------------------------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const String& AFileName, const TEncoding* AEncoding, bool ACaseSensitive)
    : TCustomIniFile(AFileName), FEncoding(AEncoding), FCaseSensitive(ACaseSensitive) {
    // Loads at once; an empty name or a missing file gives an empty store.
    LoadValues();
}

// FCaseSensitive switches every section and key comparison between exact match and AnsiSameText.
bool TMemIniFile::Same(const String& A, const String& B) const { return FCaseSensitive ? A == B : AnsiSameText(A, B); }

TMemIniFile::TSection* TMemIniFile::FindSection(const String& Name) {
    // The first section with a matching name wins.
    for (TSection& s : FSections)
        if (Same(s.Name, Name)) return &s;
    return nullptr;
}

Integer TMemIniFile::IndexOfName(const TSection& S, const String& Name) const {
    for (std::size_t i = 0; i < S.Lines.size(); ++i) {
        auto eq = S.Lines[i].find(u'=');
        // Compares the text before the first '=' exactly as stored, without trimming.
        if (eq != String::npos && Same(S.Lines[i].substr(0, eq), Name)) return Integer(i);
    }
    return -1;
}

void TMemIniFile::LoadValues() {
    TIniText t;
    if (!FFileName.empty() && ReadIniText(FFileName, t, FEncoding)) {
        // With no encoding given, the found encoding is kept only if the file had a BOM. Otherwise
        // FEncoding stays null, and UpdateFile writes ANSI.
        if (!FEncoding) FEncoding = t.Bom ? t.Enc : nullptr; // written back in what was found
        SetLines(t.Lines);
    } else {
        // Also drops any earlier content, as after Rename with Reload.
        Clear();
    }
}

void TMemIniFile::ParseLines(const std::vector<String>& Lines, bool TrimEntries) {
    Clear();
    // current stays null until the first header, so lines before it are dropped.
    TSection* current = nullptr;
    for (const String& line : Lines) {
        String s = Trim(line);
        // Blank and ';' lines are dropped, so they do not survive UpdateFile.
        if (s.empty() || s[0] == u';') continue;
        // A header needs ']' as its last character; otherwise the line counts as an entry of the
        // current section.
        if (s[0] == u'[' && s.back() == u']') {
            String name = Trim(s.substr(1, s.size() - 2));
            current = FindSection(name);
            // A repeated header merges into the first section of that name.
            if (!current) {
                FSections.push_back(TSection{name, {}});
                current = &FSections.back();
            }
        } else if (current) {
            auto eq = s.find(u'=');
            // Lines without '=' are kept; ReadSection skips them and ReadSectionValues returns
            // them. With TrimEntries, " a = b " becomes "a=b"; otherwise the original line is
            // kept, spaces included.
            if (eq == String::npos) current->Lines.push_back(s);
            else if (TrimEntries) current->Lines.push_back(Trim(s.substr(0, eq)) + u"=" + Trim(s.substr(eq + 1)));
            else current->Lines.push_back(line);
        }
    }
}

void TMemIniFile::Clear() { FSections.clear(); }

void TMemIniFile::GetStrings(TStrings* List) {
    List->BeginUpdate();
    List->Clear();
    for (const TSection& s : FSections) {
        List->Add(u"[" + s.Name + u"]");
        for (const String& l : s.Lines) List->Add(l);
        // A blank line follows every section.
        List->Add(String());
    }
    List->EndUpdate();
}

void TMemIniFile::SetStrings(TStrings* List) {
    std::vector<String> lines;
    for (Integer i = 0; i < List->Count(); ++i) lines.push_back((*List)[i]);
    SetLines(lines);
}

void TMemIniFile::Rename(const String& AFileName, bool Reload) {
    // With Reload false the content stays in memory, and the next UpdateFile writes it under the
    // new name.
    FFileName = AFileName;
    if (Reload) LoadValues();
}

bool TMemIniFile::SectionExists(const String& Section) { return FindSection(Section) != nullptr; }

bool TMemIniFile::ValueExists(const String& Section, const String& Ident) {
    TSection* s = FindSection(Section);
    return s && IndexOfName(*s, Ident) >= 0;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    TSection* s = FindSection(Section);
    if (!s) return Default;
    Integer i = IndexOfName(*s, Ident);
    if (i < 0) return Default;
    const String& line = s->Lines[std::size_t(i)];
    // Returns everything after the first '=', untrimmed.
    return line.substr(line.find(u'=') + 1);
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    CheckWritable(Section, Ident, Value);
    TSection* s = FindSection(Section);
    if (!s) {
        // A new section keeps the name exactly as passed, untrimmed.
        FSections.push_back(TSection{Section, {}});
        s = &FSections.back();
    }
    String line = Ident + u"=" + Value;
    Integer i = IndexOfName(*s, Ident);
    // Replaces the first matching line, or appends a new one.
    if (i >= 0) s->Lines[std::size_t(i)] = line;
    else s->Lines.push_back(line);
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
    Strings->BeginUpdate();
    Strings->Clear();
    if (TSection* s = FindSection(Section))
        for (const String& l : s->Lines) {
            auto eq = l.find(u'=');
            // Keys are listed as stored, duplicates included.
            if (eq != String::npos) Strings->Add(l.substr(0, eq));
        }
    Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) {
    Strings->BeginUpdate();
    Strings->Clear();
    for (const TSection& s : FSections) Strings->Add(s.Name);
    Strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    Strings->BeginUpdate();
    Strings->Clear();
    if (TSection* s = FindSection(Section))
        for (const String& l : s->Lines) Strings->Add(l);
    Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& Section) {
    // Erases only the first matching section.
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (Same(it->Name, Section)) {
            FSections.erase(it);
            return;
        }
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
    TSection* s = FindSection(Section);
    if (!s) return;
    Integer i = IndexOfName(*s, Ident);
    // Removes only the first matching line.
    if (i >= 0) s->Lines.erase(s->Lines.begin() + i);
}

void TMemIniFile::UpdateFile() {
    TIniText t;
    t.Enc = FEncoding ? FEncoding : TEncoding::ANSI();
    // A BOM is written whenever the encoding has a preamble, whether or not the loaded file had
    // one.
    t.Bom = !t.Enc->GetPreamble().empty();
    for (const TSection& s : FSections) {
        t.Lines.push_back(u"[" + s.Name + u"]");
        t.Lines.insert(t.Lines.end(), s.Lines.begin(), s.Lines.end());
        t.Lines.push_back(String());
    }
    // Changes in a TMemIniFile reach the file only here; an empty file name throws in
    // WriteIniText.
    WriteIniText(FFileName, t);
}
