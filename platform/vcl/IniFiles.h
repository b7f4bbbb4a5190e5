#pragma once
// INI files: the common interface, the file-backed TIniFile and the in-memory TMemIniFile.
//
// Section and key names compare case-insensitively; keys and values are trimmed of surrounding
// blanks, values otherwise keep their text. Lines starting with ';' are comments. Files are in
// the ANSI code page (Windows-1252) unless they start with a UTF-8 or UTF-16 byte-order mark.
// Names and values cannot hold line breaks (EIniFileException): written out, they would split
// into lines that read back as other keys or sections.

#include "rtl/Exceptions.h"

#include <vector>

class TStrings;
class TStream;
class TEncoding;

DECLARE_EXCEPTION(EIniFileException, Exception)

class TCustomIniFile : public TObject {
    DECLARE_CLASS(TCustomIniFile, TObject)
public:
    explicit TCustomIniFile(const String& AFileName) : FFileName(AFileName) {}
    const String& FileName() const { return FFileName; }

    virtual bool SectionExists(const String& Section);
    virtual bool ValueExists(const String& Section, const String& Ident);

    virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
    virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
    // Decimal, or hexadecimal with "$" or "0x"; text that is no number gives Default.
    virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
    virtual Int64 ReadInt64(const String& Section, const String& Ident, Int64 Default);
    virtual void WriteInt64(const String& Section, const String& Ident, Int64 Value);
    // Stored as "1"/"0"; any non-zero number reads as true.
    virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
    virtual void WriteBool(const String& Section, const String& Ident, bool Value);
    // Floats, dates and times in the text forms of the current format settings; unreadable
    // text gives Default.
    virtual Double ReadFloat(const String& Section, const String& Name, Double Default);
    virtual void WriteFloat(const String& Section, const String& Name, Double Value);
    virtual TDateTime ReadDate(const String& Section, const String& Name, TDateTime Default);
    virtual void WriteDate(const String& Section, const String& Name, TDateTime Value);
    virtual TDateTime ReadDateTime(const String& Section, const String& Name, TDateTime Default);
    virtual void WriteDateTime(const String& Section, const String& Name, TDateTime Value);
    virtual TDateTime ReadTime(const String& Section, const String& Name, TDateTime Default);
    virtual void WriteTime(const String& Section, const String& Name, TDateTime Value);
    // Binary data as hexadecimal text. Reading appends the bytes at the stream's position and
    // returns their count (a memory stream is left positioned at their start); decoding stops
    // at the first pair that is not hexadecimal. Writing takes the stream from its position on.
    virtual Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value);
    virtual void WriteBinaryStream(const String& Section, const String& Name, TStream* Value);

    virtual void ReadSection(const String& Section, TStrings* Strings) = 0;   // the keys
    virtual void ReadSections(TStrings* Strings) = 0;                        // the section names
    virtual void ReadSectionValues(const String& Section, TStrings* Strings); // Key=Value lines
    virtual void EraseSection(const String& Section) = 0;
    virtual void DeleteKey(const String& Section, const String& Ident) = 0;
    virtual void UpdateFile() = 0;

protected:
    String FFileName;
    // Refuses names and values that would not read back as written.
    void CheckWritable(const String& Section, const String& Ident, const String& Value) const;
};

// Reads and writes its file on every operation, keeping the file's comments, blank lines,
// encoding and line breaks; every write replaces the file in one step.
class TIniFile : public TCustomIniFile {
    DECLARE_CLASS(TIniFile, TCustomIniFile)
public:
    explicit TIniFile(const String& AFileName) : TCustomIniFile(AFileName) {}

    bool SectionExists(const String& Section) override;
    bool ValueExists(const String& Section, const String& Ident) override;
    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    void UpdateFile() override {} // nothing is held back
};

// Holds the whole file in memory: loaded by the constructor (when the file exists), written
// only by UpdateFile. Comments and blank lines are not kept.
class TMemIniFile : public TCustomIniFile {
    DECLARE_CLASS(TMemIniFile, TCustomIniFile)
public:
    // A null encoding detects the file's byte-order mark (ANSI without one) and writes back in
    // what it found.
    explicit TMemIniFile(const String& AFileName, const TEncoding* AEncoding = nullptr, bool ACaseSensitive = false);

    const TEncoding* Encoding() const { return FEncoding; }
    void SetEncoding(const TEncoding* Value) { FEncoding = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

    void Clear();
    void GetStrings(TStrings* List);
    void SetStrings(TStrings* List);
    // Changes the file name; with Reload the content is read again from the new file.
    void Rename(const String& AFileName, bool Reload);

    bool SectionExists(const String& Section) override;
    bool ValueExists(const String& Section, const String& Ident) override;
    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const String& Section, TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    void UpdateFile() override;

protected:
    struct TSection {
        String Name;
        std::vector<String> Lines; // "Key=Value", or other text kept as it was
    };
    std::vector<TSection> FSections;
    const TEncoding* FEncoding;
    bool FCaseSensitive;

    void LoadValues();
    void SetLines(const std::vector<String>& Lines) { ParseLines(Lines, true); }
    // Rebuilds the sections from file lines; TrimEntries trims names and values around "=".
    void ParseLines(const std::vector<String>& Lines, bool TrimEntries);
    bool Same(const String& A, const String& B) const;
    TSection* FindSection(const String& Name);
    Integer IndexOfName(const TSection& S, const String& Name) const;
};
