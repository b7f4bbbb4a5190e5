// The settings store.

#include "core/QOZIniCtrl.h"

#include "core/QOZStrings.h"
#include "core/QOZXmlUtils.h"
#include "rtl/FileUtils.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"
#include "win/WinBase.h"

#include <memory>
#include <vector>

// The path-prefix property needs its member names; the enum itself belongs to the general
// routines.
REGISTER_ENUM(TQOZPathPrefix, ppWindows, ppSystem, ppProgram, ppFixed, ppAppData, ppAppDataLocal)

IMPLEMENT_CLASS(TQOZRegIniFile)
IMPLEMENT_CLASS(TQOZMemIniFile)

// Target comes after every naming property, so the memory INI or XML document it opens while
// a form loads already has its final file name.
PUBLISHED(TQOZIniCtrl) {
    // stored(false) keeps About out of the streamed form data.
    b.property(u"About", &TQOZIniCtrl::About, &TQOZIniCtrl::SetAbout).stored(false);
    b.property(u"AlphaCounter", &TQOZIniCtrl::AlphaCounter, &TQOZIniCtrl::SetAlphaCounter).defaultValue(false);
    b.property(u"Common", &TQOZIniCtrl::Common, &TQOZIniCtrl::SetCommon).defaultValue(true);
    b.property(u"IniFile", &TQOZIniCtrl::IniFile, &TQOZIniCtrl::SetIniFile);
    b.property(u"MemIniUtf8", &TQOZIniCtrl::MemIniUtf8, &TQOZIniCtrl::SetMemIniUtf8).defaultValue(false);
    b.property(u"IniPrefix", &TQOZIniCtrl::IniPrefix, &TQOZIniCtrl::SetIniPrefix).defaultValue(ppWindows);
    // With AlphaCounter on, the setters hold this at 26 or below so the letter counters stay
    // within A to Z.
    b.property(u"MaxEntries", &TQOZIniCtrl::MaxEntries, &TQOZIniCtrl::SetMaxEntries).defaultValue(16);
    b.property(u"NetUser", &TQOZIniCtrl::NetUser, &TQOZIniCtrl::SetNetUser).defaultValue(false);
    b.property(u"User", &TQOZIniCtrl::User, &TQOZIniCtrl::SetUser);
    b.property(u"RegPath", &TQOZIniCtrl::RegPath, &TQOZIniCtrl::SetRegPath);
    b.property(u"RegRoot", &TQOZIniCtrl::RegRoot, &TQOZIniCtrl::SetRegRoot).defaultValue(rpCurrentUser);
    b.property(u"XmlFile", &TQOZIniCtrl::XmlFile, &TQOZIniCtrl::SetXmlFile);
    b.property(u"Target", &TQOZIniCtrl::Target, &TQOZIniCtrl::SetTarget).defaultValue(itAuto);
    b.property(u"EncKey", &TQOZIniCtrl::EncKey, &TQOZIniCtrl::SetEncKey).defaultValue(40617);
    b.property(u"Encoded", &TQOZIniCtrl::Encoded, &TQOZIniCtrl::SetEncoded).defaultValue(false);
    b.property(u"CryptMode", &TQOZIniCtrl::CryptMode, &TQOZIniCtrl::SetCryptMode).defaultValue(icmKey);
    b.property(u"OnEncodeString", &TQOZIniCtrl::OnEncodeString);
    b.property(u"OnDecodeString", &TQOZIniCtrl::OnDecodeString);
    b.property(u"OnGetXmlRootName", &TQOZIniCtrl::OnGetXmlRootName);
}

namespace {

// Keeps a list's update open for the length of a scope, also when a read raises.
class TListUpdate {
public:
    explicit TListUpdate(TStrings* S) : FStrings(S) { FStrings->BeginUpdate(); }
    ~TListUpdate() { FStrings->EndUpdate(); }
    // Copying is removed so each BeginUpdate is matched by exactly one EndUpdate.
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    TStrings* FStrings;
};

// Null-safe. It skips text, comment and other non-element children, so only elements are listed as
// sections or keys.
bool IsElement(const IXMLNodePtr& Node) { return Node && Node->NodeType() == ntElement; }

// The platform's default registry path: "Software\", the title, a backslash. Without an
// application object the title is the program's name.
String DefaultRegPath() {
    // The title is the module's file name without its extension, so a program Tool.exe gives the
    // path Software\Tool plus a trailing backslash.
    String title = ChangeFileExt(ExtractFileName(SysModuleFileName()), String());
    // If stripping the extension leaves nothing, the full module path is used as the title
    // instead.
    if (QOZEmpty(title)) title = SysModuleFileName();
    return u"Software\\" + QOZSlashAdd(title);
}

String UserName() {
    // Starts with room for 64 characters. GetUserName reports the needed size in n when the buffer
    // is too small.
    DWORD size = 64;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // One extra element leaves room for the terminating null.
        std::vector<Char> buffer(size + 1);
        DWORD n = size;
        if (GetUserName(buffer.data(), &n)) return String(buffer.data());
        // Stops on any other error, or when the reported size would not grow the buffer, so the
        // loop cannot repeat a failing size. After four tries the name is "(Unknown)".
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || n <= size) break;
        size = n;
    }
    return u"(Unknown)";
}

// Dates typed with another separator ("1.2.2024") still read.
String WithDateSeparator(String S) {
    // Text that already contains the locale separator is returned unchanged. Otherwise every dot,
    // dash and slash becomes the separator, so 3.4.5 reads as 3/4/5 when the separator is a slash.
    const Char sep = FormatSettings.DateSeparator;
    if (S.find(sep) != String::npos) return S;
    for (Char& c : S)
        if (c == u'.' || c == u'-' || c == u'/') c = sep;
    return S;
}

// These kinds are saved and loaded as integers, so an enumeration is stored by its ordinal and a
// set by its ordinal value.
bool IsStoredOrdinal(TTypeKind K) { return K == tkInteger || K == tkChar || K == tkEnumeration || K == tkSet; }
bool IsStringKind(TTypeKind K) { return K == tkString || K == tkLString || K == tkWString || K == tkUString; }

} // namespace

// GetRegPath calls through this pointer when RegPath is empty, so assigning another function
// changes the default registry location.
String (*QOZDefaultRegPathProc)() = &DefaultRegPath;

// Any value not listed in the switch falls back to HKEY_CURRENT_USER.
HKEY QOZGetRootKey(TQOZRegRootKey Key) {
    switch (Key) {
    case rpClassesRoot: return HKEY_CLASSES_ROOT;
    case rpCurrentUser: return HKEY_CURRENT_USER;
    case rpLocalMachine: return HKEY_LOCAL_MACHINE;
    case rpUsers: return HKEY_USERS;
    case rpCurrentConfig: return HKEY_CURRENT_CONFIG;
    case rpDynData: return HKEY_DYN_DATA;
    }
    return HKEY_CURRENT_USER;
}

// ---------------------------------------------------------------------------------------------
// TQOZRegIniFile

// The base opens its own (empty) path under the current user; that opens the root and creates
// nothing. The store's key is then opened under the wanted root.
TQOZRegIniFile::TQOZRegIniFile(HKEY RootKey, const String& RemoteComputer, const String& KeyPath, bool ReadOnly)
    : TRegIniFile(String(), ReadOnly ? KEY_READ : KEY_ALL_ACCESS) {
    (void)RemoteComputer;
    // With lazy write the key is not flushed explicitly when it closes; flushing is left to the
    // system.
    SetLazyWrite(true);
    // The base was built with an empty name, so the store's real key path is kept here.
    FQOZFileName = KeyPath;
    // The key opened by the base constructor belongs to the current-user root, so it is closed
    // before the root changes.
    CloseKey();
    SetRootKey(RootKey);
    if (ReadOnly) {
        SetAccess(KEY_READ);
        // Opening read-only never creates the path. If the key is missing, no current key is left,
        // which RawValueExists and SectionExists test through CurrentKey.
        OpenKeyReadOnly(KeyPath);
    } else {
        SetAccess(KEY_ALL_ACCESS);
        // Writable access creates the whole key path if it does not exist yet.
        OpenKey(KeyPath, true);
    }
}

// ---------------------------------------------------------------------------------------------
// TQOZMemIniFile

TQOZMemIniFile::TQOZMemIniFile(const String& AFileName, const TEncoding* AEncoding)
    : TMemIniFile(AFileName, AEncoding) {}

TQOZMemIniFile::~TQOZMemIniFile() { Clear(); }

void TQOZMemIniFile::LoadFromStream(TStream* Stream) {
    // Loading replaces the contents, so sections that are absent from the stream disappear.
    Clear();
    TStringList lines;
    lines.LoadFromStream(Stream);
    SetStrings(&lines);
}

// Only the first '=' splits a line, so in "a=b=c" the value is "b=c". The name is always trimmed.
// With RemToken ";" and TrimValue set, " Width = 100 ; px" becomes "Width=100". Without trimming
// it becomes "Width= 100 ".
void TQOZMemIniFile::Normalize(const String& RemToken, bool TrimValue) {
    TStringList lines;
    GetStrings(&lines);
    std::vector<String> result;
    for (Integer i = 0; i < lines.Count(); ++i) {
        String line = lines[i];
        std::size_t eq = line.find(u'=');
        if (eq == String::npos) {
            // A line without '=', such as a section header, is cut at RemToken and trimmed, so
            // "[Main] ; note" becomes "[Main]". A line that starts with the token becomes empty.
            // An empty RemToken cuts nothing.
            std::size_t rem = RemToken.empty() ? String::npos : line.find(RemToken);
            if (rem != String::npos) line = Trim(line.substr(0, rem));
        } else {
            String value = line.substr(eq + 1);
            std::size_t rem = RemToken.empty() ? String::npos : value.find(RemToken);
            if (rem != String::npos) value.resize(rem);
            if (TrimValue) value = Trim(value);
            line = Trim(line.substr(0, eq)) + u"=" + value;
        }
        result.push_back(line);
    }
    // The platform's line parser would trim the values again.
    ParseLines(result, false);
}

void TQOZMemIniFile::RenameSection(const String& OldName, const String& NewName) {
    TStringList lines;
    GetStrings(&lines);
    // Only a header line whose text is exactly the bracketed old name matches, and only the first
    // such line is renamed. A missing section leaves the store unchanged.
    Integer i = lines.IndexOf(u"[" + OldName + u"]");
    if (i < 0) return;
    lines.SetStrings(i, u"[" + NewName + u"]");
    SetStrings(&lines);
}

// ---------------------------------------------------------------------------------------------
// XML elements

IXMLNodePtr GetXmlElem(IXMLDocument* Document, const String& Section, bool Create) {
    // Sections are the direct children of the document element. Create never invents a root: it
    // throws. Without Create, a missing root gives null.
    IXMLNodePtr root = Document->DocumentElement();
    if (!root) {
        if (Create) throw EXMLDocError(u"The document has no document element");
        return nullptr;
    }
    // FindNode returns the first child with that name, so when duplicates exist the later ones are
    // never read.
    IXMLNodePtr elem = root->ChildNodes()->FindNode(Section);
    if (!elem && Create) elem = root->AddChild(Section);
    return elem;
}

// Keys are one level below their section, so section Main and ident Width map to root, then Main,
// then Width.
IXMLNodePtr GetXmlElem(IXMLDocument* Document, const String& Section, const String& Ident, bool Create) {
    IXMLNodePtr section = GetXmlElem(Document, Section, Create);
    if (!section) return nullptr;
    IXMLNodePtr elem = section->ChildNodes()->FindNode(Ident);
    if (!elem && Create) elem = section->AddChild(Ident);
    return elem;
}

bool TryGetXmlElem(IXMLDocument* Document, const String& Section, IXMLNodePtr& Element) {
    // Never creates anything, so a lookup leaves the document unchanged.
    Element = GetXmlElem(Document, Section, false);
    return Element != nullptr;
}

bool TryGetXmlElem(IXMLDocument* Document, const String& Section, const String& Ident, IXMLNodePtr& Element) {
    Element = GetXmlElem(Document, Section, Ident, false);
    return Element != nullptr;
}

// Removes the section's children but keeps the section element. An erased XML section therefore
// still counts as existing, while an INI section is removed.
void EraseXmlSection(const IXMLNodePtr& Element) { Element->ChildNodes()->Clear(); }

// ---------------------------------------------------------------------------------------------
// Objects

void QOZSaveObjectProperties(TCustomIniFile* IniFile, const String& Section, TObject* Obj) {
    // Removing a default value keeps a value stored earlier from coming back on loading.
    auto remove = [&](const String& Name) {
        if (IniFile->ValueExists(Section, Name)) IniFile->DeleteKey(Section, Name);
    };
    for (const TPropInfo& p : GetPropList(Obj)) {
        // Read-only properties, and properties whose stored specifier says false, are skipped.
        if (!p.IsWritable() || !IsStoredProp(Obj, &p)) continue;
        if (IsStoredOrdinal(p.Kind)) {
            Int64 v = GetOrdProp(Obj, &p);
            // An ordinal equal to its declared default is deleted rather than written. For a
            // default of 16 and a value of 16 the key disappears, and loading then keeps the
            // object's current value.
            if (p.HasDefault && v == p.Default) remove(p.Name);
            else IniFile->WriteInteger(Section, p.Name, Integer(v));
        } else if (p.Kind == tkFloat) {
            Extended v = GetFloatProp(Obj, &p);
            // Zero floats and empty strings are treated as defaults and deleted in the same way.
            if (v == 0) remove(p.Name);
            else IniFile->WriteFloat(Section, p.Name, Double(v));
        } else if (IsStringKind(p.Kind)) {
            String v = GetStrProp(Obj, &p);
            if (v.empty()) remove(p.Name);
            else IniFile->WriteString(Section, p.Name, v);
        }
    }
}

void QOZSaveObjectProperties(IXMLDocument* Document, const String& Section, TObject* Obj) {
    auto remove = [&](const String& Name) {
        IXMLNodePtr section, elem;
        // The section element is needed as the parent of the removal. If the section or the key is
        // missing, nothing happens.
        if (TryGetXmlElem(Document, Section, section) && TryGetXmlElem(Document, Section, Name, elem))
            section->ChildNodes()->Remove(elem);
    };
    for (const TPropInfo& p : GetPropList(Obj)) {
        if (!p.IsWritable() || !IsStoredProp(Obj, &p)) continue;
        if (IsStoredOrdinal(p.Kind)) {
            Int64 v = GetOrdProp(Obj, &p);
            if (p.HasDefault && v == p.Default) remove(p.Name);
            else GetXmlElem(Document, Section, p.Name, true)->SetNodeValue(Variant(Integer(v)));
        } else if (p.Kind == tkFloat) {
            // Floats are stored as FloatToXml text and read back through XmlToFloat.
            Extended v = GetFloatProp(Obj, &p);
            if (v == 0) remove(p.Name);
            else GetXmlElem(Document, Section, p.Name, true)->SetText(FloatToXml(v));
        } else if (IsStringKind(p.Kind)) {
            String v = GetStrProp(Obj, &p);
            if (v.empty()) remove(p.Name);
            else GetXmlElem(Document, Section, p.Name, true)->SetText(v);
        }
    }
}

void QOZLoadObjectProperties(TCustomIniFile* IniFile, const String& Section, TObject* Obj) {
    // Loading does not check the stored specifier. Each read uses the property's current value as
    // the default, so a missing key leaves the property unchanged.
    for (const TPropInfo& p : GetPropList(Obj)) {
        if (!p.IsWritable()) continue;
        if (IsStoredOrdinal(p.Kind))
            SetOrdProp(Obj, &p, IniFile->ReadInteger(Section, p.Name, Integer(GetOrdProp(Obj, &p))));
        else if (p.Kind == tkFloat)
            SetFloatProp(Obj, &p, IniFile->ReadFloat(Section, p.Name, Double(GetFloatProp(Obj, &p))));
        else if (IsStringKind(p.Kind))
            SetStrProp(Obj, &p, IniFile->ReadString(Section, p.Name, GetStrProp(Obj, &p)));
    }
}

void QOZLoadObjectProperties(IXMLDocument* Document, const String& Section, TObject* Obj) {
    for (const TPropInfo& p : GetPropList(Obj)) {
        if (!p.IsWritable()) continue;
        IXMLNodePtr elem;
        // Properties with no element are left untouched.
        if (!TryGetXmlElem(Document, Section, p.Name, elem)) continue;
        if (IsStoredOrdinal(p.Kind)) {
            Variant v = elem->NodeValue();
            // A null node value leaves the property unchanged.
            if (!VarIsNull(v)) SetOrdProp(Obj, &p, v.AsInteger());
        } else if (p.Kind == tkFloat) {
            SetFloatProp(Obj, &p, XmlToFloat(elem->Text()));
        } else if (IsStringKind(p.Kind)) {
            SetStrProp(Obj, &p, elem->Text());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TQOZIniCtrl

TQOZIniCtrl::TQOZIniCtrl(TComponent* AOwner) : TQOZCustomComponent(AOwner) {}

TQOZIniCtrl::~TQOZIniCtrl() {
    delete FMemIniFile;
    FMemIniFile = nullptr;
    FXml.reset();
}

// Names ---------------------------------------------------------------------------------------

String TQOZIniCtrl::GetIniName() const {
    // An empty IniFile falls back to the program's path with an .ini extension. Every prefix
    // except ppFixed keeps only the file name and places it in the folder given by
    // QOZCreatePathPrefix.
    String name = FIniFile.empty() ? ChangeFileExt(SysModuleFileName(), u".ini") : FIniFile;
    if (FIniPrefix != ppFixed) name = QOZCreatePathPrefix(FIniPrefix, true) + ExtractFileName(name);
    return name;
}

String TQOZIniCtrl::GetXmlName() const {
    // No path prefix is applied here, unlike the INI name.
    return FXmlFile.empty() ? ChangeFileExt(SysModuleFileName(), u".xml") : FXmlFile;
}

// A given path gets its trailing backslash added, so "Software\Tool" and "Software\Tool\" give the
// same result.
String TQOZIniCtrl::GetRegPath() const { return QOZEmpty(FRegPath) ? QOZDefaultRegPathProc() : QOZSlashAdd(FRegPath); }

void TQOZIniCtrl::SetIniFile(const String& Value) {
    // A name without an extension gets .ini, so "Settings" becomes "Settings.ini". An empty value
    // stays empty, so GetIniName falls back to the program's name.
    FIniFile = (!Value.empty() && QOZEmpty(ExtractFileExt(Value))) ? ChangeFileExt(Value, u".ini") : Value;
    // Save must write where a later Load reads.
    if (FTarget == itMemIniFile && FMemIniFile) FMemIniFile->Rename(GetIniName(), false);
}

void TQOZIniCtrl::SetXmlFile(const String& Value) {
    // The open document is not reloaded. The next Save writes to the new name, even though the
    // document was read from the old one.
    FXmlFile = (!Value.empty() && QOZEmpty(ExtractFileExt(Value))) ? ChangeFileExt(Value, u".xml") : Value;
}

String TQOZIniCtrl::GetSectionName(const String& Section) {
    // An empty section returns the last resolved name, or IDS_COMMON if there is none, without
    // changing FLastSection. That stored name is reused as it stands, without adding a user prefix
    // again.
    if (QOZEmpty(Section)) return FLastSection.empty() ? String(IDS_COMMON) : FLastSection;
    String result;
    if (FTarget == itRegistry) {
        // The registry ignores Common and User. IDS_ROOT maps to the empty section, which means
        // the store's own key.
        result = Section == IDS_ROOT ? String() : Section;
    } else if (FCommon) {
        result = Section;
    } else if (FNetUser) {
        String user;
        // The login name is fetched again on every call, not taken from FUser.
        GetNetUserName(user);
        result = user + u"." + Section;
    } else {
        // Per-user sections carry the user as a prefix: user User1 and section Grid give
        // "User1.Grid".
        result = FUser + u"." + Section;
    }
    // Every non-empty name updates FLastSection, so later calls with an empty section reuse it.
    FLastSection = result;
    return result;
}

// Its only effect is to set the section that later calls with an empty section will use.
void TQOZIniCtrl::SetSection(const String& Value) { (void)GetSectionName(Value); }

String TQOZIniCtrl::GetCounterIdent(Byte N) const {
    // Letters count from 'A': 0 gives "A" and 25 gives "Z". Otherwise the counter is decimal, so
    // the prefix Item gives "ItemA" or "Item0".
    if (FAlphaCounter) return String(1, Char(65 + N));
    return IntToStr(Integer(N));
}

// Properties ----------------------------------------------------------------------------------

void TQOZIniCtrl::SetTarget(TQOZIniTarget Value) {
    // FHTarget keeps the chosen value and FTarget the effective one, with itAuto resolving to the
    // registry. Switching between itAuto and itRegistry still rebuilds both stores, even though
    // the effective target stays the same.
    if (Value == FHTarget) return;
    FHTarget = Value;
    FTarget = Value == itAuto ? itRegistry : Value;
    // Leaving the memory INI target drops its buffer without writing it.
    RecreateMemIni();
    RecreateXML();
}

void TQOZIniCtrl::SetMemIniUtf8(bool Value) {
    if (Value == FMemIniUtf8) return;
    FMemIniUtf8 = Value;
    // Reopens the memory INI with the new encoding. Unsaved edits are discarded and the file is
    // read again.
    RecreateMemIni();
}

void TQOZIniCtrl::SetNetUser(bool Value) {
    if (Value == FNetUser) return;
    FNetUser = Value;
    // Turning this on overwrites User with the login name. Turning it off leaves User as it is.
    if (Value) GetNetUserName(FUser);
}

void TQOZIniCtrl::SetMaxEntries(Byte Value) {
    // A value above 26 is refused silently while AlphaCounter is on.
    if (Value == FMaxEntries || (FAlphaCounter && Value > 26)) return;
    FMaxEntries = Value;
}

void TQOZIniCtrl::SetAlphaCounter(bool Value) {
    if (Value == FAlphaCounter) return;
    FAlphaCounter = Value;
    // Turning letters on clamps the count to 26. Turning them off does not restore a larger count.
    if (FMaxEntries > 26) FMaxEntries = 26;
}

void TQOZIniCtrl::GetNetUserName(String& Value) { Value = UserName(); }

void TQOZIniCtrl::DoEncode(const String& S, String& Result) {
    switch (FCryptMode) {
    case icmKey: Result = QOZEncode(S, FKey); break;
    // The text-key mode passes the keyed result through QOZEncode64. DoDecode undoes the steps in
    // reverse order, applying QOZDecode64 first.
    case icmTextKey: Result = QOZEncode64(QOZEncode(S, FKey)); break;
    case icmCustom:
        // Without a handler, custom mode stores the text unchanged.
        Result = S;
        if (OnEncodeString) OnEncodeString(this, Result);
        break;
    }
}

void TQOZIniCtrl::DoDecode(const String& S, String& Result) {
    switch (FCryptMode) {
    case icmKey: Result = QOZDecode(S, FKey); break;
    case icmTextKey: Result = QOZDecode(QOZDecode64(S), FKey); break;
    case icmCustom:
        Result = S;
        if (OnDecodeString) OnDecodeString(this, Result);
        break;
    }
}

void TQOZIniCtrl::DoGetXmlRoot(String& Value) {
    // The root name is used only when a new document is created.
    Value = u"root";
    if (OnGetXmlRootName) OnGetXmlRootName(this, Value);
}

String TQOZIniCtrl::Encode(const String& S) {
    String r;
    DoEncode(S, r);
    return r;
}

String TQOZIniCtrl::Decode(const String& S) {
    String r;
    DoDecode(S, r);
    return r;
}

// Life cycle ----------------------------------------------------------------------------------

void TQOZIniCtrl::RecreateMemIni() {
    if (FMemIniFile) {
        // Unsaved changes are discarded here, because Save is the only place that calls
        // UpdateFile.
        FMemIniFile->Clear();
        delete FMemIniFile;
        FMemIniFile = nullptr;
    }
    // A null encoding leaves the choice of encoding to the platform's memory INI.
    if (FTarget == itMemIniFile) FMemIniFile = new TQOZMemIniFile(GetIniName(), FMemIniUtf8 ? TEncoding::UTF8() : nullptr);
}

void TQOZIniCtrl::RecreateXML() {
    FXml.reset();
    if (FTarget != itXml) return;
    String name = GetXmlName();
    // An existing file is loaded. Otherwise an empty document with the configured root is made,
    // and it is written only by Save.
    if (FileExists(name)) {
        FXml = LoadXmlDocument(name);
    } else {
        String root;
        DoGetXmlRoot(root);
        FXml = CreateXmlDocument(root);
    }
}

void TQOZIniCtrl::Load() {
    // Rebuilding rereads the buffered stores and throws away unsaved edits. INI file and registry
    // targets are read directly on every call, so this does not affect them.
    RecreateMemIni();
    RecreateXML();
}

void TQOZIniCtrl::Save() {
    // Only the buffered targets need saving. INI file and registry writes take effect at once.
    if (FTarget == itMemIniFile && FMemIniFile) FMemIniFile->UpdateFile();
    else if (FTarget == itXml && FXml) FXml->SaveToFile(GetXmlName());
}

void TQOZIniCtrl::Clear() {
    // Empties only the buffers. The files keep their contents until Save.
    if (FMemIniFile) FMemIniFile->Clear();
    if (FXml) {
        String root;
        DoGetXmlRoot(root);
        FXml = CreateXmlDocument(root);
    }
}

// Target access -------------------------------------------------------------------------------

// Runs Fn on the INI-shaped store of a target other than XML: the INI file, the memory INI file
// or the registry key (opened read-only when only reading, so asking never creates it).
template <class TFn> auto TQOZIniCtrl::WithIni(bool ReadOnly, TFn Fn) {
    // Every call builds a new TIniFile or registry object that dies on return; the memory INI is
    // the only long-lived store. The lambdas take auto& so one body compiles against each store
    // type, and all branches must return the same type.
    switch (FTarget) {
    case itIniFile: {
        TIniFile ini(GetIniName());
        return Fn(ini);
    }
    case itMemIniFile: return Fn(MemIni());
    default: {
        std::unique_ptr<TQOZRegIniFile> reg(NewRegIni(ReadOnly));
        return Fn(*reg);
    }
    }
}

TQOZRegIniFile* TQOZIniCtrl::NewRegIni(bool ReadOnly) const {
    // The caller owns the result, and every call site wraps it in a unique_ptr.
    return new TQOZRegIniFile(QOZGetRootKey(FRootKey), FRemoteComputer, GetRegPath(), ReadOnly);
}

// The memory INI and the document exist whenever their target is the effective one.
TQOZMemIniFile& TQOZIniCtrl::MemIni() const {
    // Throws rather than returning null when the target is not the memory INI.
    if (!FMemIniFile) throw EIniFileException(u"The memory INI file is not open");
    return *FMemIniFile;
}

IXMLDocument& TQOZIniCtrl::XmlDoc() const {
    if (!FXml) throw EXMLDocError(u"No active document");
    return *FXml;
}

// Raw: no section naming and no decoding. A missing XML element gives Default.
String TQOZIniCtrl::RawReadString(const String& Sec, const String& Ident, const String& Default) {
    if (FTarget == itXml) {
        IXMLNodePtr elem;
        return TryGetXmlElem(&XmlDoc(), Sec, Ident, elem) ? elem->Text() : Default;
    }
    return WithIni(true, [&](auto& ini) { return ini.ReadString(Sec, Ident, Default); });
}

void TQOZIniCtrl::RawWriteString(const String& Sec, const String& Ident, const String& Value) {
    if (FTarget == itXml) {
        // Creates the section and key elements as needed.
        GetXmlElem(&XmlDoc(), Sec, Ident, true)->SetText(Value);
        return;
    }
    WithIni(false, [&](auto& ini) { return ini.WriteString(Sec, Ident, Value); });
}

bool TQOZIniCtrl::RawValueExists(const String& Sec, const String& Ident) {
    switch (FTarget) {
    case itIniFile: return TIniFile(GetIniName()).ValueExists(Sec, Ident);
    case itMemIniFile: return MemIni().ValueExists(Sec, Ident);
    case itXml: {
        IXMLNodePtr elem;
        return TryGetXmlElem(&XmlDoc(), Sec, Ident, elem);
    }
    default: {
        // Asking must not create the key or the section.
        std::unique_ptr<TQOZRegIniFile> reg(NewRegIni(true));
        // A missing store key means false, not an error.
        if (!reg->CurrentKey()) return false;
        // An empty section means a value directly in the store key. A named section is opened as a
        // subkey without creating it.
        if (!Sec.empty() && !reg->OpenKeyReadOnly(Sec)) return false;
        // Calls the registry's own value check on the opened key.
        return reg->TRegistry::ValueExists(Ident);
    }
    }
}

void TQOZIniCtrl::RawEraseSection(const String& Sec) {
    if (FTarget == itXml) {
        IXMLNodePtr elem;
        if (TryGetXmlElem(&XmlDoc(), Sec, elem)) EraseXmlSection(elem);
        return;
    }
    WithIni(false, [&](auto& ini) { return ini.EraseSection(Sec); });
}

// Single values -------------------------------------------------------------------------------

String TQOZIniCtrl::ReadString(const String& Section, const String& Ident, const String& Default) {
    // Only strings are decoded. Integers and booleans ignore Encoded, while floats, dates, colors
    // and the other text-based types pass through here and are encoded.
    String sec = GetSectionName(Section);
    if (FTarget == itXml) {
        IXMLNodePtr elem;
        if (!TryGetXmlElem(&XmlDoc(), sec, Ident, elem)) return Default;
        return FCoded ? Decode(elem->Text()) : elem->Text();
    }
    if (!FCoded) return RawReadString(sec, Ident, Default);
    // Default is encoded before the read, so a missing key decodes back to Default.
    return Decode(RawReadString(sec, Ident, Encode(Default)));
}

void TQOZIniCtrl::WriteString(const String& Section, const String& Ident, const String& Value) {
    String sec = GetSectionName(Section);
    RawWriteString(sec, Ident, FCoded ? Encode(Value) : Value);
}

Integer TQOZIniCtrl::ReadInteger(const String& Section, const String& Ident, Integer Default) {
    String sec = GetSectionName(Section);
    if (FTarget == itXml) {
        IXMLNodePtr elem;
        if (!TryGetXmlElem(&XmlDoc(), sec, Ident, elem)) return Default;
        Variant v = elem->NodeValue();
        // A null node value gives Default, the same as a missing element.
        return VarIsNull(v) ? Default : v.AsInteger();
    }
    return WithIni(true, [&](auto& ini) { return ini.ReadInteger(sec, Ident, Default); });
}

void TQOZIniCtrl::WriteInteger(const String& Section, const String& Ident, Integer Value) {
    String sec = GetSectionName(Section);
    if (FTarget == itXml) {
        GetXmlElem(&XmlDoc(), sec, Ident, true)->SetNodeValue(Variant(Value));
        return;
    }
    WithIni(false, [&](auto& ini) { return ini.WriteInteger(sec, Ident, Value); });
}

bool TQOZIniCtrl::ReadBool(const String& Section, const String& Ident, bool Default) {
    String sec = GetSectionName(Section);
    if (FTarget == itXml) {
        IXMLNodePtr elem;
        if (!TryGetXmlElem(&XmlDoc(), sec, Ident, elem)) return Default;
        Variant v = elem->NodeValue();
        return VarIsNull(v) ? Default : v.AsBoolean();
    }
    return WithIni(true, [&](auto& ini) { return ini.ReadBool(sec, Ident, Default); });
}

void TQOZIniCtrl::WriteBool(const String& Section, const String& Ident, bool Value) {
    String sec = GetSectionName(Section);
    if (FTarget == itXml) {
        GetXmlElem(&XmlDoc(), sec, Ident, true)->SetNodeValue(Variant(Value));
        return;
    }
    WithIni(false, [&](auto& ini) { return ini.WriteBool(sec, Ident, Value); });
}

Double TQOZIniCtrl::ReadFloat(const String& Section, const String& Ident, Double Default) {
    // Default is turned into text first, so a missing key converts back to Default.
    return Double(XmlToFloat(ReadString(Section, Ident, FloatToXml(Default))));
}

void TQOZIniCtrl::WriteFloat(const String& Section, const String& Ident, Double Value) {
    WriteString(Section, Ident, FloatToXml(Value));
}

TDateTime TQOZIniCtrl::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
    // Dates are stored in the current locale's short format. StrToDate raises if the text still
    // does not parse after the separator is fixed.
    return StrToDate(WithDateSeparator(ReadString(Section, Ident, DateToStr(Default))));
}

void TQOZIniCtrl::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
    WriteString(Section, Ident, DateToStr(Value));
}

TDateTime TQOZIniCtrl::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
    return StrToDateTime(WithDateSeparator(ReadString(Section, Ident, DateTimeToStr(Default))));
}

void TQOZIniCtrl::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
    WriteString(Section, Ident, DateTimeToStr(Value));
}

TDateTime TQOZIniCtrl::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
    // Times get no separator fix, so they must match the current locale.
    return StrToTime(ReadString(Section, Ident, TimeToStr(Default)));
}

void TQOZIniCtrl::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
    WriteString(Section, Ident, TimeToStr(Value));
}

TColor TQOZIniCtrl::ReadColor(const String& Section, const String& Ident, TColor Default) {
    // ColorToString writes a color name when one exists and a number otherwise, and StringToColor
    // accepts both forms.
    return StringToColor(ReadString(Section, Ident, ColorToString(Default)));
}

void TQOZIniCtrl::WriteColor(const String& Section, const String& Ident, TColor Value) {
    WriteString(Section, Ident, ColorToString(Value));
}

bool TQOZIniCtrl::ReadFont(const String& Section, const String& Ident, TFont* Font) {
    // A missing or empty value returns false and leaves Font untouched.
    String text = ReadString(Section, Ident, String());
    if (text.empty()) return false;
    QOZStringToFont(text, Font);
    return true;
}

void TQOZIniCtrl::WriteFont(const String& Section, const String& Ident, TFont* Font) {
    WriteString(Section, Ident, QOZFontToString(Font));
}

TPoint TQOZIniCtrl::ReadPoint(const String& Section, const String& Ident, const TPoint& Default) {
    return QOZStringToPoint(ReadString(Section, Ident, QOZPointToString(Default)));
}

void TQOZIniCtrl::WritePoint(const String& Section, const String& Ident, const TPoint& Value) {
    WriteString(Section, Ident, QOZPointToString(Value));
}

TRect TQOZIniCtrl::ReadRect(const String& Section, const String& Ident, const TRect& Default) {
    return QOZStringToRect(ReadString(Section, Ident, QOZRectToString(Default)));
}

void TQOZIniCtrl::WriteRect(const String& Section, const String& Ident, const TRect& Value) {
    WriteString(Section, Ident, QOZRectToString(Value));
}

// Sections and values -------------------------------------------------------------------------

void TQOZIniCtrl::DeleteKey(const String& Section, const String& Ident) {
    String sec = GetSectionName(Section);
    if (FTarget == itXml) {
        IXMLNodePtr section, elem;
        // Removal needs both the section and the key element. If either is missing, nothing
        // happens.
        if (TryGetXmlElem(&XmlDoc(), sec, section) && TryGetXmlElem(&XmlDoc(), sec, Ident, elem))
            section->ChildNodes()->Remove(elem);
        return;
    }
    WithIni(false, [&](auto& ini) { return ini.DeleteKey(sec, Ident); });
}

void TQOZIniCtrl::EraseSection(const String& Section) { RawEraseSection(GetSectionName(Section)); }

void TQOZIniCtrl::ReadSection(const String& Section, TStrings* Strings) {
    String sec = GetSectionName(Section);
    TListUpdate update(Strings);
    if (FTarget == itXml) {
        // The XML branch clears the list itself. The INI branch leaves that to the store's
        // ReadSection.
        Strings->Clear();
        IXMLNodePtr elem;
        if (!TryGetXmlElem(&XmlDoc(), sec, elem)) return;
        IXMLNodeListPtr children = elem->ChildNodes();
        // Names come back in document order.
        for (Integer i = 0; i < children->Count(); ++i)
            if (IXMLNodePtr child = children->Nodes(i); IsElement(child)) Strings->Add(child->NodeName());
        return;
    }
    WithIni(true, [&](auto& ini) { return ini.ReadSection(sec, Strings); });
}

void TQOZIniCtrl::ReadSections(TStrings* Strings) {
    TListUpdate update(Strings);
    if (FTarget == itXml) {
        Strings->Clear();
        // Section names are listed as stored, so per-user sections appear with their user prefix.
        IXMLNodePtr root = XmlDoc().DocumentElement();
        if (!root) return;
        IXMLNodeListPtr children = root->ChildNodes();
        for (Integer i = 0; i < children->Count(); ++i)
            if (IXMLNodePtr child = children->Nodes(i); IsElement(child)) Strings->Add(child->NodeName());
        return;
    }
    WithIni(true, [&](auto& ini) { return ini.ReadSections(Strings); });
}

void TQOZIniCtrl::ReadSectionValues(const String& Section, TStrings* Strings) {
    String sec = GetSectionName(Section);
    TListUpdate update(Strings);
    if (FTarget == itXml) {
        Strings->Clear();
        IXMLNodePtr elem;
        if (!TryGetXmlElem(&XmlDoc(), sec, elem)) return;
        IXMLNodeListPtr children = elem->ChildNodes();
        for (Integer i = 0; i < children->Count(); ++i)
            if (IXMLNodePtr child = children->Nodes(i); IsElement(child))
                Strings->SetValues(child->NodeName(), child->Text());
        return;
    }
    WithIni(true, [&](auto& ini) { return ini.ReadSectionValues(sec, Strings); });
}

// The section is checked exactly as given, without the user prefix or the last-section fallback
// that other calls apply. For the registry the check is for a subkey of the store's key.
bool TQOZIniCtrl::SectionExists(const String& Section) {
    switch (FTarget) {
    case itIniFile: return TIniFile(GetIniName()).SectionExists(Section);
    case itMemIniFile: return MemIni().SectionExists(Section);
    case itXml: {
        IXMLNodePtr elem;
        return TryGetXmlElem(&XmlDoc(), Section, elem);
    }
    default: {
        // Read-only: asking must not create the store's key.
        std::unique_ptr<TQOZRegIniFile> reg(NewRegIni(true));
        return reg->CurrentKey() && reg->KeyExists(Section);
    }
    }
}

bool TQOZIniCtrl::ValueExists(const String& Section, const String& Ident) {
    return RawValueExists(GetSectionName(Section), Ident);
}

// String lists --------------------------------------------------------------------------------

void TQOZIniCtrl::WriteStringsExt(const String& Section, const String& IdentPrefix, Byte Count, TStrings* Strings) {
    String sec = GetSectionName(Section);
    // At most Count lines are written, and the result never exceeds 255, so Byte(i) keeps every
    // counter.
    Integer n = std::min<Integer>(Count, Strings->Count());
    if (FTarget == itXml) {
        IXMLNodePtr elem = GetXmlElem(&XmlDoc(), sec, true);
        // Clearing first removes leftover entries from a longer earlier list. Five old lines
        // followed by three new ones leave no fourth or fifth entry, which ReadStrings depends on
        // to stop.
        EraseXmlSection(elem);
        for (Integer i = 0; i < n; ++i) {
            String line = (*Strings)[i];
            // The section was just emptied, so AddChild is used directly without a lookup.
            elem->AddChild(IdentPrefix + GetCounterIdent(Byte(i)))->SetText(FCoded ? Encode(line) : line);
        }
        return;
    }
    RawEraseSection(sec);
    for (Integer i = 0; i < n; ++i) {
        String line = (*Strings)[i];
        RawWriteString(sec, IdentPrefix + GetCounterIdent(Byte(i)), FCoded ? Encode(line) : line);
    }
}

void TQOZIniCtrl::WriteStrings(const String& Section, const String& IdentPrefix, TStrings* Strings) {
    WriteStringsExt(Section, IdentPrefix, FMaxEntries, Strings);
}

// The list ends at the first entry that is missing: an empty line inside it is an entry.
void TQOZIniCtrl::ReadStringsExt(const String& Section, const String& IdentPrefix, Byte Count, TStrings* Strings) {
    String sec = GetSectionName(Section);
    TListUpdate update(Strings);
    Strings->Clear();
    // Two store accesses are made per entry, and each one reopens the file or key for INI and
    // registry targets.
    for (Integer i = 0; i < Count; ++i) {
        String ident = IdentPrefix + GetCounterIdent(Byte(i));
        // Item0, Item1 and Item3 give two lines, because the missing Item2 ends the list.
        if (!RawValueExists(sec, ident)) break;
        String value = RawReadString(sec, ident, String());
        Strings->Add(FCoded ? Decode(value) : value);
    }
}

void TQOZIniCtrl::ReadStrings(const String& Section, const String& IdentPrefix, TStrings* Strings) {
    ReadStringsExt(Section, IdentPrefix, FMaxEntries, Strings);
}

// Name=value lists ----------------------------------------------------------------------------

void TQOZIniCtrl::WriteColorList(const String& Section, TStrings* Strings) {
    String sec = GetSectionName(Section);
    const Char sep = Strings->NameValueSeparator();
    for (Integer i = 0; i < Strings->Count(); ++i) {
        String line = (*Strings)[i];
        std::size_t at = line.find(sep);
        // Lines without the separator, or with an empty name, are skipped. Names are not trimmed.
        if (at == String::npos || at == 0) continue;
        // Values are written raw, never encoded. The section is not erased first, so names absent
        // from the list keep their old values.
        RawWriteString(sec, line.substr(0, at), line.substr(at + 1));
    }
}

void TQOZIniCtrl::ReadColorList(const String& Section, TStrings* Strings) {
    TListUpdate update(Strings);
    Strings->Clear();
    // Update calls nest, so the inner update in ReadSectionValues does not end this one early.
    ReadSectionValues(Section, Strings);
}

// Objects -------------------------------------------------------------------------------------

void TQOZIniCtrl::WriteObject(const String& Section, TObject* Obj) {
    String sec = GetSectionName(Section);
    switch (FTarget) {
    case itIniFile: {
        TIniFile ini(GetIniName());
        QOZSaveObjectProperties(&ini, sec, Obj);
        break;
    }
    case itMemIniFile: QOZSaveObjectProperties(&MemIni(), sec, Obj); break;
    case itXml: QOZSaveObjectProperties(&XmlDoc(), sec, Obj); break;
    default: {
        // The standard registry INI opens the path under the current user. For any other root, the
        // key is reopened under that root and created if needed.
        TRegistryIniFile reg(GetRegPath());
        if (FRootKey != rpCurrentUser) {
            reg.RegIniFile()->SetRootKey(QOZGetRootKey(FRootKey));
            reg.RegIniFile()->OpenKey(GetRegPath(), true);
        }
        QOZSaveObjectProperties(&reg, sec, Obj);
    }
    }
}

void TQOZIniCtrl::ReadObject(const String& Section, TObject* Obj) {
    String sec = GetSectionName(Section);
    switch (FTarget) {
    case itIniFile: {
        TIniFile ini(GetIniName());
        QOZLoadObjectProperties(&ini, sec, Obj);
        break;
    }
    case itMemIniFile: QOZLoadObjectProperties(&MemIni(), sec, Obj); break;
    case itXml: QOZLoadObjectProperties(&XmlDoc(), sec, Obj); break;
    default: {
        TRegistryIniFile reg(GetRegPath());
        if (FRootKey != rpCurrentUser) {
            reg.RegIniFile()->SetRootKey(QOZGetRootKey(FRootKey));
            // Reading opens the key without creating it.
            reg.RegIniFile()->OpenKeyReadOnly(GetRegPath());
        }
        QOZLoadObjectProperties(&reg, sec, Obj);
    }
    }
}
