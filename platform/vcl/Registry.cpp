// The registry classes.

#include "vcl/Registry.h"

#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

#include <climits>

IMPLEMENT_CLASS(ERegistryException)
IMPLEMENT_CLASS(TRegistry)
IMPLEMENT_CLASS(TRegIniFile)
IMPLEMENT_CLASS(TRegistryIniFile)

namespace {

// Raised when a value exists but its type or size does not match what the read expects.
[[noreturn]] void ReadError(const String& Name) {
    throw ERegistryException(Format(u"Invalid data type for '%s'", {Name}));
}
[[noreturn]] void GetDataError(const String& Name) {
    throw ERegistryException(Format(u"Failed to get data for '%s'", {Name}));
}
[[noreturn]] void SetDataError(const String& Name) {
    throw ERegistryException(Format(u"Failed to set data for '%s'", {Name}));
}

// Only these four types map to a known TRegDataType; REG_QWORD and every other type become
// rdUnknown.
TRegDataType DataTypeToRegData(DWORD Type) {
    switch (Type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
    }
}

// "\Software\X" is absolute (from the root key), anything else relative to the current key.
bool SplitRelative(const String& Key, String& Path) {
    // An empty key counts as relative, meaning the base key itself. Trailing backslashes are
    // dropped: "\Software\X\" gives the absolute path "Software\X", and "Sub\" gives the relative
    // path "Sub".
    bool relative = Key.empty() || Key[0] != u'\\';
    Path = relative ? Key : Key.substr(1);
    while (!Path.empty() && Path.back() == u'\\') Path.pop_back();
    return relative;
}

// Produces UTF-16 little-endian bytes with a two-byte terminator, as REG_SZ data holds: "ab" gives
// the 6 bytes a, 0, b, 0, 0, 0.
TBytes StringData(const String& Value) {
    TBytes data;
    data.reserve((Value.size() + 1) * 2);
    for (Char c : Value) {
        data.push_back(Byte(c & 0xFF));
        data.push_back(Byte(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry(LongWord AAccess) : FRootKey(HKEY_CURRENT_USER), FAccess(AAccess) {}

// Closing flushes the open key unless LazyWrite is set.
TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY Value) {
    // Changing the root closes the current key, since later relative paths must not start from a
    // key under the old root.
    if (Value == FRootKey) return;
    CloseKey();
    FRootKey = Value;
}

// Relative paths start from the open key. Absolute ones, and any path while no key is open, start
// from the root key.
HKEY TRegistry::GetBaseKey(bool Relative) const { return (FCurrentKey && Relative) ? FCurrentKey : FRootKey; }

// The old key is closed only here, after the new handle is already open, because that handle may
// have been opened relative to the old one.
void TRegistry::ChangeKey(HKEY Value, const String& Path) {
    CloseKey();
    FCurrentKey = Value;
    FCurrentPath = Path;
}

void TRegistry::CloseKey() {
    if (!FCurrentKey) return;
    // Without LazyWrite, every close forces the key's changes to disk with RegFlushKey.
    if (!FLazyWrite) RegFlushKey(FCurrentKey);
    RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
    String path;
    bool relative = SplitRelative(Key, path);
    HKEY tmp = nullptr;
    LSTATUS r;
    // An empty path is only opened, never created, which reopens the base key itself with FAccess.
    if (!CanCreate || path.empty())
        r = RegOpenKeyEx(GetBaseKey(relative), path.c_str(), 0, FAccess, &tmp);
    else
        r = RegCreateKeyEx(GetBaseKey(relative), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess, nullptr,
                           &tmp, nullptr);
    if (r != ERROR_SUCCESS) return false;
    // The recorded path grows for relative opens: current "Software\A" plus "B" gives
    // "Software\A\B". An absolute open, or one with no key open, records the path as given.
    if (FCurrentKey && relative) path = path.empty() ? FCurrentPath : FCurrentPath + u"\\" + path;
    ChangeKey(tmp, path);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const String& Key) {
    String path;
    bool relative = SplitRelative(Key, path);
    HKEY tmp = nullptr;
    if (RegOpenKeyEx(GetBaseKey(relative), path.c_str(), 0, KEY_READ, &tmp) != ERROR_SUCCESS) return false;
    // The read-only access stays in FAccess, so later OpenKey and CreateKey calls also ask only
    // for KEY_READ.
    FAccess = KEY_READ;
    if (FCurrentKey && relative) path = path.empty() ? FCurrentPath : FCurrentPath + u"\\" + path;
    ChangeKey(tmp, path);
    return true;
}

bool TRegistry::CreateKey(const String& Key) {
    String path;
    bool relative = SplitRelative(Key, path);
    HKEY tmp = nullptr;
    // The new key is closed at once and the current key is unchanged. An empty path or any failure
    // throws instead of returning false.
    if (path.empty() || RegCreateKeyEx(GetBaseKey(relative), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       FAccess, nullptr, &tmp, nullptr) != ERROR_SUCCESS)
        throw ERegistryException(Format(u"Failed to create key %s", {Key}));
    RegCloseKey(tmp);
    return true;
}

bool TRegistry::DeleteKey(const String& Key) {
    String path;
    bool relative = SplitRelative(Key, path);
    if (path.empty()) return false; // never the base key itself
    // RegDeleteTree removes the key together with all its subkeys and values.
    return RegDeleteTree(GetBaseKey(relative), path.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const String& Key) {
    String path;
    bool relative = SplitRelative(Key, path);
    HKEY tmp = nullptr;
    // Opened with KEY_READ whatever FAccess holds, and closed at once, so the current key is
    // unchanged.
    if (RegOpenKeyEx(GetBaseKey(relative), path.c_str(), 0, KEY_READ, &tmp) != ERROR_SUCCESS) return false;
    RegCloseKey(tmp);
    return true;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
    // Value is reset first, so a failure leaves zeros. All counts come from the current key.
    Value = TRegKeyInfo();
    DWORD subkeys, maxSub, values, maxName, maxData;
    if (RegQueryInfoKey(FCurrentKey, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName,
                        &maxData, nullptr, &Value.FileTime) != ERROR_SUCCESS)
        return false;
    Value.NumSubKeys = Integer(subkeys);
    Value.MaxSubKeyLen = Integer(maxSub);
    Value.NumValues = Integer(values);
    Value.MaxValueLen = Integer(maxName);
    Value.MaxDataLen = Integer(maxData);
    return true;
}

bool TRegistry::HasSubKeys() {
    TRegKeyInfo info;
    return GetKeyInfo(info) && info.NumSubKeys > 0;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
    Strings->BeginUpdate();
    Strings->Clear();
    TRegKeyInfo info;
    if (GetKeyInfo(info)) {
        // One extra slot is added for the terminator, which the reported maximum length leaves
        // out.
        std::vector<Char> buf(std::size_t(info.MaxSubKeyLen) + 1);
        for (DWORD i = 0;; ++i) {
            DWORD len = DWORD(buf.size());
            LSTATUS r = RegEnumKeyEx(FCurrentKey, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
            if (r == ERROR_MORE_DATA) { // grown since the size was asked for
                buf.resize(buf.size() * 2 + 256);
                // Stepping back one means the loop's ++i retries the same index with the larger
                // buffer.
                --i;
                continue;
            }
            // ERROR_NO_MORE_ITEMS ends the list. Any other error also stops it, keeping the names
            // found so far.
            if (r != ERROR_SUCCESS) break;
            // On success, len holds the name's length in characters without the terminator.
            Strings->Add(String(buf.data(), len));
        }
    }
    Strings->EndUpdate();
}

void TRegistry::GetValueNames(TStrings* Strings) {
    Strings->BeginUpdate();
    Strings->Clear();
    TRegKeyInfo info;
    if (GetKeyInfo(info)) {
        // Same retry scheme as GetKeyNames, sized from the longest value name.
        std::vector<Char> buf(std::size_t(info.MaxValueLen) + 1);
        for (DWORD i = 0;; ++i) {
            DWORD len = DWORD(buf.size());
            LSTATUS r = RegEnumValue(FCurrentKey, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
            if (r == ERROR_MORE_DATA) {
                buf.resize(buf.size() * 2 + 256);
                --i;
                continue;
            }
            if (r != ERROR_SUCCESS) break;
            Strings->Add(String(buf.data(), len));
        }
    }
    Strings->EndUpdate();
}

bool TRegistry::GetDataInfo(const String& ValueName, TRegDataInfo& Value) {
    Value = TRegDataInfo();
    DWORD type = 0, size = 0;
    // With a null data buffer, RegQueryValueEx reports only the type and the size in bytes. A
    // missing value returns false with Value left reset.
    if (RegQueryValueEx(FCurrentKey, ValueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    Value.RegData = DataTypeToRegData(type);
    Value.DataSize = Integer(size);
    return true;
}

bool TRegistry::ValueExists(const String& Name) {
    TRegDataInfo info;
    return GetDataInfo(Name, info);
}

TRegDataType TRegistry::GetDataType(const String& ValueName) {
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

Integer TRegistry::GetDataSize(const String& ValueName) {
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

bool TRegistry::DeleteValue(const String& Name) {
    return RegDeleteValue(FCurrentKey, Name.c_str()) == ERROR_SUCCESS;
}

// BufSize is the buffer's capacity going in, and size is the number of bytes stored coming out.
// Any failure, including a buffer too small for the value, throws.
Integer TRegistry::GetRawData(const String& Name, void* Buffer, DWORD BufSize, DWORD& Type) {
    DWORD size = BufSize;
    if (RegQueryValueEx(FCurrentKey, Name.c_str(), nullptr, &Type, static_cast<BYTE*>(Buffer), &size) != ERROR_SUCCESS)
        GetDataError(Name);
    return Integer(size);
}

Integer TRegistry::GetData(const String& Name, void* Buffer, DWORD BufSize, TRegDataType& RegData) {
    DWORD type = 0;
    Integer n = GetRawData(Name, Buffer, BufSize, type);
    RegData = DataTypeToRegData(type);
    return n;
}

void TRegistry::PutData(const String& Name, const void* Buffer, DWORD BufSize, DWORD Type) {
    if (RegSetValueEx(FCurrentKey, Name.c_str(), 0, Type, static_cast<const BYTE*>(Buffer), BufSize) != ERROR_SUCCESS)
        SetDataError(Name);
}

String TRegistry::ReadString(const String& Name) {
    TRegDataInfo info;
    // A missing or empty value returns an empty string without its type being checked.
    if (!GetDataInfo(Name, info) || info.DataSize <= 0) return String();
    TBytes buf(static_cast<std::size_t>(info.DataSize));
    TRegDataType type;
    Integer n = GetData(Name, buf.data(), DWORD(buf.size()), type);
    if (type != rdString && type != rdExpandString) ReadError(Name);
    String out;
    // Bytes are read as little-endian pairs up to the first null character or the end. An odd last
    // byte is ignored.
    for (Integer i = 0; i + 1 < n; i += 2) {
        Char c = Char(buf[std::size_t(i)] | (buf[std::size_t(i) + 1] << 8));
        if (!c) break;
        out += c;
    }
    return out;
}

void TRegistry::WriteString(const String& Name, const String& Value) {
    // The stored size includes the two terminator bytes.
    TBytes data = StringData(Value);
    PutData(Name, data.data(), DWORD(data.size()), REG_SZ);
}

void TRegistry::WriteExpandString(const String& Name, const String& Value) {
    TBytes data = StringData(Value);
    PutData(Name, data.data(), DWORD(data.size()), REG_EXPAND_SZ);
}

Integer TRegistry::ReadInteger(const String& Name) {
    Byte b[4] = {};
    TRegDataType type;
    // With a 4-byte buffer, a larger value fails in GetRawData and throws. A smaller or non-DWORD
    // value throws here.
    Integer n = GetData(Name, b, 4, type);
    if (type != rdInteger || n != 4) ReadError(Name);
    // Little-endian assembly: bytes 01 00 00 00 give 1, and FF FF FF FF give -1.
    return Integer(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}

void TRegistry::WriteInteger(const String& Name, Integer Value) {
    auto v = std::uint32_t(Value);
    Byte b[4] = {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)};
    PutData(Name, b, 4, REG_DWORD);
}

Int64 TRegistry::ReadInt64(const String& Name) {
    Byte b[8] = {};
    DWORD type = 0;
    // Goes through GetRawData because REG_QWORD has no TRegDataType and would read as rdUnknown.
    Integer n = GetRawData(Name, b, 8, type);
    if (type != REG_QWORD || n != 8) ReadError(Name);
    std::uint64_t v = 0;
    // Bytes are taken from last to first, so b[0] ends up in the low byte.
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return Int64(v);
}

void TRegistry::WriteInt64(const String& Name, Int64 Value) {
    Byte b[8];
    for (int i = 0; i < 8; ++i) b[i] = Byte(std::uint64_t(Value) >> (8 * i));
    PutData(Name, b, 8, REG_QWORD);
}

// Any nonzero DWORD is true; a value of another type throws as in ReadInteger.
bool TRegistry::ReadBool(const String& Name) { return ReadInteger(Name) != 0; }
void TRegistry::WriteBool(const String& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

Double TRegistry::ReadFloat(const String& Name) {
    Double v = 0;
    TRegDataType type;
    Integer n = GetData(Name, &v, sizeof v, type);
    // Floats are stored as the raw 8 bytes of the double in a REG_BINARY value, so only a binary
    // value of exactly that size reads back.
    if (type != rdBinary || n != Integer(sizeof v)) ReadError(Name);
    return v;
}

void TRegistry::WriteFloat(const String& Name, Double Value) { PutData(Name, &Value, sizeof Value, REG_BINARY); }

Integer TRegistry::ReadBinaryData(const String& Name, void* Buffer, Integer BufSize) {
    TRegDataInfo info;
    if (!GetDataInfo(Name, info)) GetDataError(Name);
    // rdUnknown is accepted too, so REG_QWORD and other raw types can be read as bytes.
    if (info.RegData != rdBinary && info.RegData != rdUnknown) ReadError(Name);
    TRegDataType type;
    // A negative buffer size is treated as 0.
    return GetData(Name, Buffer, DWORD(BufSize < 0 ? 0 : BufSize), type);
}

void TRegistry::WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize) {
    PutData(Name, Buffer, DWORD(BufSize < 0 ? 0 : BufSize), REG_BINARY);
}

// ---------------------------------------------------------------------------------------------
// TRegIniFile

TRegIniFile::TRegIniFile(const String& AFileName, LongWord AAccess) : TRegistry(AAccess), FFileName(AFileName) {
    // If this fails, no key is open. The section methods below then return false or do nothing
    // instead of falling back to the root key.
    OpenKey(AFileName, true);
}

bool TRegIniFile::EnterSection(const String& Section, bool Create, HKEY& Saved, String& SavedPath) {
    Saved = CurrentKey();
    SavedPath = CurrentPath();
    // Without its own key (the constructor could not open it) nothing may fall through to the
    // root key.
    if (!Saved) return false;
    String path;
    SplitRelative(Section, path);
    // An empty section means the file's key itself. Nothing is opened, so LeaveSection finds the
    // current key unchanged.
    if (path.empty()) return true;
    HKEY tmp = nullptr;
    // Sections are opened relative to the file's key whether or not they start with a backslash,
    // since the flag from SplitRelative is not used.
    LSTATUS r = Create ? RegCreateKeyEx(Saved, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, Access(), nullptr,
                                        &tmp, nullptr)
                       : RegOpenKeyEx(Saved, path.c_str(), 0, Access(), &tmp);
    if (r != ERROR_SUCCESS) return false;
    // The file's key stays open underneath; LeaveSection puts it back.
    SetCurrent(tmp, SavedPath + u"\\" + path);
    return true;
}

void TRegIniFile::LeaveSection(HKEY Saved, const String& SavedPath) {
    // EnterSection opened nothing, so there is nothing to close.
    if (CurrentKey() == Saved) return;
    HKEY section = CurrentKey();
    // The file's key is restored before the section key is flushed and closed.
    SetCurrent(Saved, SavedPath);
    if (!LazyWrite()) RegFlushKey(section);
    RegCloseKey(section);
}

// Runs Action with the section key as the current key. It returns false without running Action
// when the section cannot be opened or created, and restores the file's key even when Action
// throws.
template <class F> bool TRegIniFile::InSection(const String& Section, bool Create, F&& Action) {
    HKEY saved;
    String savedPath;
    if (!EnterSection(Section, Create, saved, savedPath)) return false;
    try {
        Action();
    } catch (...) {
        LeaveSection(saved, savedPath);
        throw;
    }
    LeaveSection(saved, savedPath);
    return true;
}

// A missing section or value gives Default. A non-empty value of another type still throws from
// the type check in TRegistry::ReadString.
String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    String result = Default;
    InSection(Section, false, [&] {
        if (ValueExists(Ident)) result = TRegistry::ReadString(Ident);
    });
    return result;
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    // Writing creates the section if needed, and throws when the section cannot be opened or
    // created.
    if (!InSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); })) SetDataError(Ident);
}

Integer TRegIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    Integer result = Default;
    InSection(Section, false, [&] {
        // String values are parsed, so "42" gives 42 and "x" gives Default. DWORDs are read
        // directly, and every other type leaves Default.
        switch (GetDataType(Ident)) {
        case rdString:
        case rdExpandString: result = StrToIntDef(TRegistry::ReadString(Ident), Default); break;
        case rdInteger: result = TRegistry::ReadInteger(Ident); break;
        default: break;
        }
    });
    return result;
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    // Integers are stored as text, so they read back through the string branch of ReadInteger.
    WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
    WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) {
    // A section that cannot be opened yields an empty list.
    if (!InSection(Section, false, [&] { GetValueNames(Strings); })) Strings->Clear();
}

void TRegIniFile::ReadSections(TStrings* Strings) {
    // Sections are the subkeys of the file's key; without that key the list is emptied.
    if (CurrentKey()) GetKeyNames(Strings);
    else Strings->Clear();
}

void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    Strings->BeginUpdate();
    Strings->Clear();
    // Values are listed as name=value lines. A section that cannot be opened leaves the list
    // empty.
    InSection(Section, false, [&] {
        TStringList names;
        GetValueNames(&names);
        for (Integer i = 0; i < names.Count(); ++i) {
            switch (GetDataType(names[i])) {
            case rdString:
            case rdExpandString: Strings->Add(names[i] + u"=" + TRegistry::ReadString(names[i])); break;
            case rdInteger: Strings->Add(names[i] + u"=" + IntToStr(TRegistry::ReadInteger(names[i]))); break;
            default: break; // binary data has no line form
            }
        }
    });
    Strings->EndUpdate();
}

void TRegIniFile::EraseSection(const String& Section) {
    // Without the file's key nothing is erased, so the call never reaches the root key.
    if (!CurrentKey()) return;
    String path;
    SplitRelative(Section, path);
    if (path.empty()) RegDeleteTree(CurrentKey(), nullptr); // the file's own key: empty it
    else TRegistry::DeleteKey(path);
}

void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
    // A missing value, or a section that cannot be opened, is ignored without error.
    InSection(Section, false, [&] { DeleteValue(Ident); });
}

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const String& AFileName, LongWord AAccess)
    : TCustomIniFile(AFileName), FRegIniFile(new TRegIniFile(AFileName, AAccess)) {}

// The wrapper owns the TRegIniFile it creates, and freeing it here closes and flushes its key.
TRegistryIniFile::~TRegistryIniFile() { delete FRegIniFile; }

bool TRegistryIniFile::SectionExists(const String& Section) {
    // The file's key is checked first, since KeyExists would otherwise resolve the section from
    // the root key.
    return FRegIniFile->CurrentKey() && FRegIniFile->KeyExists(Section);
}

bool TRegistryIniFile::ValueExists(const String& Section, const String& Ident) {
    bool result = false;
    // Stays false when the section cannot be opened.
    FRegIniFile->InSection(Section, false, [&] { result = FRegIniFile->ValueExists(Ident); });
    return result;
}

String TRegistryIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    return FRegIniFile->ReadString(Section, Ident, Default);
}

void TRegistryIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
    FRegIniFile->WriteString(Section, Ident, Value);
}

Integer TRegistryIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    return FRegIniFile->ReadInteger(Section, Ident, Default);
}

void TRegistryIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    TRegIniFile* r = FRegIniFile;
    // Unlike TRegIniFile::WriteInteger, an existing string value stays text. Anything else,
    // including a new value, is written as a DWORD.
    if (!r->InSection(Section, true, [&] {
            if (r->GetDataType(Ident) == rdString) r->TRegistry::WriteString(Ident, IntToStr(Value));
            else r->TRegistry::WriteInteger(Ident, Value);
        }))
        SetDataError(Ident);
}

// Shared by the float, date, time and datetime reads. Text values go through Convert, and a failed
// conversion leaves Default. Other types go through the one-argument ReadFloat.
Double TRegistryIniFile::ReadBinaryOrText(const String& Section, const String& Name, Double Default,
                                          bool (*Convert)(const String&, Double&)) {
    Double result = Default;
    TRegIniFile* r = FRegIniFile;
    r->InSection(Section, false, [&] {
        if (!r->ValueExists(Name)) return;
        if (r->GetDataType(Name) == rdString) {
            Double v;
            if (Convert(r->TRegistry::ReadString(Name), v)) result = v;
        } else {
            result = r->ReadFloat(Name);
        }
    });
    return result;
}

void TRegistryIniFile::WriteBinaryOrText(const String& Section, const String& Name, Double Value,
                                         String (*ToText)(TDateTime)) {
    TRegIniFile* r = FRegIniFile;
    if (!r->InSection(Section, true, [&] {
            // An existing string value is rewritten as text by ToText; otherwise the double is
            // stored in binary.
            if (r->GetDataType(Name) == rdString) r->TRegistry::WriteString(Name, ToText(Value));
            else r->WriteFloat(Name, Value);
        }))
        SetDataError(Name);
}

namespace {
// These wrappers give the text conversions the plain function-pointer signatures that
// ReadBinaryOrText and WriteBinaryOrText take.
bool TextToFloat(const String& S, Double& V) { return TryStrToFloat(S, V); }
bool TextToDate(const String& S, Double& V) { return TryStrToDate(S, V); }
bool TextToDateTime(const String& S, Double& V) { return TryStrToDateTime(S, V); }
bool TextToTime(const String& S, Double& V) { return TryStrToTime(S, V); }
String FloatText(TDateTime V) { return FloatToStr(V); }
String DateText(TDateTime V) { return DateToStr(V); }
String DateTimeText(TDateTime V) { return DateTimeToStr(V); }
String TimeText(TDateTime V) { return TimeToStr(V); }
} // namespace

Double TRegistryIniFile::ReadFloat(const String& Section, const String& Name, Double Default) {
    return ReadBinaryOrText(Section, Name, Default, TextToFloat);
}
void TRegistryIniFile::WriteFloat(const String& Section, const String& Name, Double Value) {
    WriteBinaryOrText(Section, Name, Value, FloatText);
}
TDateTime TRegistryIniFile::ReadDate(const String& Section, const String& Name, TDateTime Default) {
    return ReadBinaryOrText(Section, Name, Default, TextToDate);
}
void TRegistryIniFile::WriteDate(const String& Section, const String& Name, TDateTime Value) {
    WriteBinaryOrText(Section, Name, Value, DateText);
}
TDateTime TRegistryIniFile::ReadDateTime(const String& Section, const String& Name, TDateTime Default) {
    return ReadBinaryOrText(Section, Name, Default, TextToDateTime);
}
void TRegistryIniFile::WriteDateTime(const String& Section, const String& Name, TDateTime Value) {
    WriteBinaryOrText(Section, Name, Value, DateTimeText);
}
TDateTime TRegistryIniFile::ReadTime(const String& Section, const String& Name, TDateTime Default) {
    return ReadBinaryOrText(Section, Name, Default, TextToTime);
}
void TRegistryIniFile::WriteTime(const String& Section, const String& Name, TDateTime Value) {
    WriteBinaryOrText(Section, Name, Value, TimeText);
}

Integer TRegistryIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
    TRegIniFile* r = FRegIniFile;
    TRegDataType type = rdUnknown;
    TBytes data;
    bool found = false;
    r->InSection(Section, false, [&] {
        TRegDataInfo info;
        // A missing value leaves found false, so the method returns 0 without touching the stream.
        if (!r->GetDataInfo(Name, info)) return;
        found = true;
        type = info.RegData;
        if (type == rdBinary || type == rdUnknown) {
            // The buffer is sized from GetDataInfo, then trimmed to the byte count the read
            // actually returned.
            data.resize(static_cast<std::size_t>(info.DataSize));
            data.resize(std::size_t(r->ReadBinaryData(Name, data.data(), Integer(data.size()))));
        }
    });
    if (!found) return 0;
    // String values are handed to the base class's handling instead, after the section has been
    // left.
    if (type == rdString || type == rdExpandString) return TCustomIniFile::ReadBinaryStream(Section, Name, Value);
    if (data.empty()) return 0;
    Int64 start = Value->Position();
    Value->WriteBuffer(data.data(), Integer(data.size()));
    // Memory streams are rewound to where the data starts so it can be read at once; other streams
    // are left just after it.
    if (dynamic_cast<TCustomMemoryStream*>(Value)) Value->SetPosition(start);
    return Integer(data.size());
}

void TRegistryIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
    // Only the bytes from the stream's current position to its end are stored. More than INT_MAX
    // of them throws before anything is read.
    Int64 count = Value->Size() - Value->Position();
    if (count < 0) count = 0;
    if (count > INT_MAX) SetDataError(Name);
    TBytes data(static_cast<std::size_t>(count));
    if (count) Value->ReadBuffer(data.data(), Integer(count));
    TRegIniFile* r = FRegIniFile;
    // The bytes are stored as REG_BINARY, and the section is created if needed.
    if (!r->InSection(Section, true, [&] { r->WriteBinaryData(Name, data.data(), Integer(data.size())); }))
        SetDataError(Name);
}

void TRegistryIniFile::ReadSection(const String& Section, TStrings* Strings) { FRegIniFile->ReadSection(Section, Strings); }
void TRegistryIniFile::ReadSections(TStrings* Strings) { FRegIniFile->ReadSections(Strings); }
void TRegistryIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
    FRegIniFile->ReadSectionValues(Section, Strings);
}
void TRegistryIniFile::EraseSection(const String& Section) { FRegIniFile->EraseSection(Section); }
void TRegistryIniFile::DeleteKey(const String& Section, const String& Ident) { FRegIniFile->DeleteKey(Section, Ident); }

void TRegistryIniFile::UpdateFile() {
    // Flushes whatever key is current, which between section calls is the file's key.
    if (FRegIniFile->CurrentKey()) RegFlushKey(FRegIniFile->CurrentKey());
}
