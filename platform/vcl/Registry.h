#pragma once
// The registry classes: TRegistry over the Reg* functions, TRegIniFile (the INI calls on a
// registry key, sections as subkeys) and TRegistryIniFile (the same as a TCustomIniFile).

#include "vcl/IniFiles.h"
#include "win/WinReg.h"

class TStrings;

DECLARE_EXCEPTION(ERegistryException, Exception)

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    Integer DataSize = 0;
};

struct TRegKeyInfo {
    Integer NumSubKeys = 0;
    Integer MaxSubKeyLen = 0;
    Integer NumValues = 0;
    Integer MaxValueLen = 0;
    Integer MaxDataLen = 0;
    FILETIME FileTime;
};

class TRegistry : public TObject {
    DECLARE_CLASS(TRegistry, TObject)
public:
    explicit TRegistry(LongWord AAccess = KEY_ALL_ACCESS);
    ~TRegistry() override;

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value); // closes the current key
    HKEY CurrentKey() const { return FCurrentKey; }
    const String& CurrentPath() const { return FCurrentPath; }
    LongWord Access() const { return FAccess; }
    void SetAccess(LongWord Value) { FAccess = Value; }
    // Without lazy writing, closing a key flushes it.
    bool LazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool Value) { FLazyWrite = Value; }

    // Key paths are relative to the current key, or to the root key when they start with "\"
    // or no key is open. Opening makes the key current.
    bool OpenKey(const String& Key, bool CanCreate);
    bool OpenKeyReadOnly(const String& Key); // switches Access to KEY_READ
    void CloseKey();
    bool CreateKey(const String& Key); // ERegistryException "Failed to create key %s"
    bool DeleteKey(const String& Key); // with all its subkeys
    bool KeyExists(const String& Key); // never creates
    bool HasSubKeys();
    bool GetKeyInfo(TRegKeyInfo& Value);
    void GetKeyNames(TStrings* Strings);

    bool ValueExists(const String& Name);
    bool DeleteValue(const String& Name);
    void GetValueNames(TStrings* Strings);
    bool GetDataInfo(const String& ValueName, TRegDataInfo& Value);
    TRegDataType GetDataType(const String& ValueName); // rdUnknown when missing
    Integer GetDataSize(const String& ValueName);       // -1 when missing

    // Reads raise ERegistryException: "Failed to get data for '%s'" when the value cannot be
    // read, "Invalid data type for '%s'" when it has another type; writes "Failed to set data
    // for '%s'". ReadString of a missing value is empty.
    String ReadString(const String& Name);
    void WriteString(const String& Name, const String& Value);
    void WriteExpandString(const String& Name, const String& Value);
    Integer ReadInteger(const String& Name);
    void WriteInteger(const String& Name, Integer Value);
    Int64 ReadInt64(const String& Name); // REG_QWORD
    void WriteInt64(const String& Name, Int64 Value);
    bool ReadBool(const String& Name);
    void WriteBool(const String& Name, bool Value);
    // Floats, dates and times are 8 binary bytes.
    Double ReadFloat(const String& Name);
    void WriteFloat(const String& Name, Double Value);
    TDateTime ReadDate(const String& Name) { return ReadFloat(Name); }
    void WriteDate(const String& Name, TDateTime Value) { WriteFloat(Name, Value); }
    TDateTime ReadDateTime(const String& Name) { return ReadFloat(Name); }
    void WriteDateTime(const String& Name, TDateTime Value) { WriteFloat(Name, Value); }
    TDateTime ReadTime(const String& Name) { return ReadFloat(Name); }
    void WriteTime(const String& Name, TDateTime Value) { WriteFloat(Name, Value); }
    Integer ReadBinaryData(const String& Name, void* Buffer, Integer BufSize);
    void WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize);

protected:
    HKEY GetBaseKey(bool Relative) const;
    void ChangeKey(HKEY Value, const String& Path);
    // Replaces the current key without closing the one it was (sections of TRegIniFile).
    void SetCurrent(HKEY Value, const String& Path) {
        FCurrentKey = Value;
        FCurrentPath = Path;
    }
    Integer GetData(const String& Name, void* Buffer, DWORD BufSize, TRegDataType& RegData);
    Integer GetRawData(const String& Name, void* Buffer, DWORD BufSize, DWORD& Type);
    void PutData(const String& Name, const void* Buffer, DWORD BufSize, DWORD Type);

private:
    HKEY FRootKey;
    HKEY FCurrentKey = nullptr;
    String FCurrentPath;
    LongWord FAccess;
    bool FLazyWrite = true;
};

// The INI calls on the key FileName below HKEY_CURRENT_USER (opened, created when missing, by
// the constructor). A section is a subkey, "" the key itself. Integers and Booleans are stored
// as decimal strings; DWORD values read as well.
class TRegIniFile : public TRegistry {
    DECLARE_CLASS(TRegIniFile, TRegistry)
public:
    explicit TRegIniFile(const String& AFileName, LongWord AAccess = KEY_ALL_ACCESS);
    const String& FileName() const { return FFileName; }

    String ReadString(const String& Section, const String& Ident, const String& Default);
    void WriteString(const String& Section, const String& Ident, const String& Value);
    Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    void WriteInteger(const String& Section, const String& Ident, Integer Value);
    bool ReadBool(const String& Section, const String& Ident, bool Default);
    void WriteBool(const String& Section, const String& Ident, bool Value);
    void ReadSection(const String& Section, TStrings* Strings);
    void ReadSections(TStrings* Strings);
    void ReadSectionValues(const String& Section, TStrings* Strings);
    void EraseSection(const String& Section);
    void DeleteKey(const String& Section, const String& Ident);
    using TRegistry::DeleteKey;
    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;

    // Runs Action with Section as the current key and restores the key afterwards. False when
    // the section cannot be opened (or, with Create, created). Defined in Registry.cpp.
    template <class F> bool InSection(const String& Section, bool Create, F&& Action);

private:
    String FFileName;
    bool EnterSection(const String& Section, bool Create, HKEY& Saved, String& SavedPath);
    void LeaveSection(HKEY Saved, const String& SavedPath);
};

// The TCustomIniFile interface over a TRegIniFile. New integers are DWORD values and floats,
// dates and times 8 binary bytes; values that are strings already stay strings.
class TRegistryIniFile : public TCustomIniFile {
    DECLARE_CLASS(TRegistryIniFile, TCustomIniFile)
public:
    explicit TRegistryIniFile(const String& AFileName, LongWord AAccess = KEY_ALL_ACCESS);
    ~TRegistryIniFile() override;
    TRegIniFile* RegIniFile() const { return FRegIniFile; }

    bool SectionExists(const String& Section) override;
    bool ValueExists(const String& Section, const String& Ident) override;
    String ReadString(const String& Section, const String& Ident, const String& Default) override;
    void WriteString(const String& Section, const String& Ident, const String& Value) override;
    Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
    void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
    Double ReadFloat(const String& Section, const String& Name, Double Default) override;
    void WriteFloat(const String& Section, const String& Name, Double Value) override;
    TDateTime ReadDate(const String& Section, const String& Name, TDateTime Default) override;
    void WriteDate(const String& Section, const String& Name, TDateTime Value) override;
    TDateTime ReadDateTime(const String& Section, const String& Name, TDateTime Default) override;
    void WriteDateTime(const String& Section, const String& Name, TDateTime Value) override;
    TDateTime ReadTime(const String& Section, const String& Name, TDateTime Default) override;
    void WriteTime(const String& Section, const String& Name, TDateTime Value) override;
    Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value) override;
    void WriteBinaryStream(const String& Section, const String& Name, TStream* Value) override;
    void ReadSection(const String& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const String& Section, TStrings* Strings) override;
    void EraseSection(const String& Section) override;
    void DeleteKey(const String& Section, const String& Ident) override;
    void UpdateFile() override;

private:
    TRegIniFile* FRegIniFile;
    // A float-like value: binary 8 bytes, or text read with Convert.
    Double ReadBinaryOrText(const String& Section, const String& Name, Double Default,
                            bool (*Convert)(const String&, Double&));
    void WriteBinaryOrText(const String& Section, const String& Name, Double Value, String (*ToText)(TDateTime));
};
