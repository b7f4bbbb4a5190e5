#pragma once
// The settings store: named values in named sections, kept in an INI file, a registry key, an
// in-memory INI file or an in-memory XML document.
//
// INI file and registry operations open the file or key, work and close it again, so every
// other store sees a write at once. The memory INI and the XML document live in the component
// and reach the disk only through Save.

#include "core/QOZClass.h"
#include "core/QOZProcs.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"
#include "vcl/TypInfo.h"
#include "vcl/XMLIntf.h"

class TFont;
class TStrings;
class TStream;

enum TQOZIniTarget : Byte { itIniFile, itRegistry, itAuto, itMemIniFile, itXml };
enum TQOZRegRootKey : Byte { rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData };
enum TQOZIniCryptMode : Byte { icmKey, icmTextKey, icmCustom };
// Where a control that persists data through a store finds it: its own linked store, the
// application's default store, or nowhere.
enum TQOZIniUse : Byte { ioUseLink, ioUseGlobal, ioNone };
REGISTER_ENUM(TQOZIniTarget, itIniFile, itRegistry, itAuto, itMemIniFile, itXml)
REGISTER_ENUM(TQOZRegRootKey, rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData)
REGISTER_ENUM(TQOZIniCryptMode, icmKey, icmTextKey, icmCustom)
REGISTER_ENUM(TQOZIniUse, ioUseLink, ioUseGlobal, ioNone)

HKEY QOZGetRootKey(TQOZRegRootKey Key);

// The section name that addresses the store's registry key itself.
inline constexpr const Char* IDS_ROOT = u"#ROOT";
// The section used while no other was named.
inline constexpr const Char* IDS_COMMON = u"Common";

using TQOZIniCryptEvent = TEvent<TObject*, String&>;
using TQOZIniCtrlGetXmlRoot = TEvent<TObject*, String&>;

// The default registry path of the store ("Software\...\"). The application object installs
// its own rule; until then the path is built from the program's file name.
extern String (*QOZDefaultRegPathProc)();

// The registry access object of one store operation.
class TQOZRegIniFile : public TRegIniFile {
    DECLARE_CLASS(TQOZRegIniFile, TRegIniFile)
public:
    // ReadOnly opens KeyPath with KEY_READ and never creates it; otherwise the path is opened
    // with all access and created when missing. RemoteComputer is accepted and ignored.
    TQOZRegIniFile(HKEY RootKey, const String& RemoteComputer, const String& KeyPath, bool ReadOnly);
    const String& FileName() const { return FQOZFileName; }

private:
    String FQOZFileName;
};

// The store's memory INI file: destroying it never writes the file.
class TQOZMemIniFile : public TMemIniFile {
    DECLARE_CLASS(TQOZMemIniFile, TMemIniFile)
public:
    explicit TQOZMemIniFile(const String& AFileName, const TEncoding* AEncoding = nullptr);
    ~TQOZMemIniFile() override;

    // Replaces the content by the lines read from Stream.
    void LoadFromStream(TStream* Stream);
    // Cuts every line at RemToken (an end-of-line comment marker) and trims names, and with
    // TrimValue also values.
    void Normalize(const String& RemToken, bool TrimValue);
    // Nothing happens when no section is named OldName (compared case-insensitively).
    void RenameSection(const String& OldName, const String& NewName);
};

class TQOZIniCtrl : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZIniCtrl, TQOZCustomComponent)
public:
    explicit TQOZIniCtrl(TComponent* AOwner);
    ~TQOZIniCtrl() override;

    using TQOZCustomComponent::About;
    using TQOZCustomComponent::SetAbout;

    // Properties.
    bool AlphaCounter() const { return FAlphaCounter; }
    void SetAlphaCounter(bool Value);
    bool Common() const { return FCommon; }
    void SetCommon(bool Value) { FCommon = Value; }
    const String& IniFile() const { return FIniFile; }
    void SetIniFile(const String& Value);
    bool MemIniUtf8() const { return FMemIniUtf8; }
    void SetMemIniUtf8(bool Value);
    TQOZPathPrefix IniPrefix() const { return FIniPrefix; }
    void SetIniPrefix(TQOZPathPrefix Value) { FIniPrefix = Value; }
    Byte MaxEntries() const { return FMaxEntries; }
    void SetMaxEntries(Byte Value);
    bool NetUser() const { return FNetUser; }
    void SetNetUser(bool Value);
    const String& User() const { return FUser; }
    void SetUser(const String& Value) { FUser = Value; }
    const String& RegPath() const { return FRegPath; }
    void SetRegPath(const String& Value) { FRegPath = Value; }
    TQOZRegRootKey RegRoot() const { return FRootKey; }
    void SetRegRoot(TQOZRegRootKey Value) { FRootKey = Value; }
    const String& XmlFile() const { return FXmlFile; }
    void SetXmlFile(const String& Value);
    TQOZIniTarget Target() const { return FHTarget; }
    void SetTarget(TQOZIniTarget Value);
    Word EncKey() const { return FKey; }
    void SetEncKey(Word Value) { FKey = Value; }
    bool Encoded() const { return FCoded; }
    void SetEncoded(bool Value) { FCoded = Value; }
    TQOZIniCryptMode CryptMode() const { return FCryptMode; }
    void SetCryptMode(TQOZIniCryptMode Value) { FCryptMode = Value; }

    TQOZIniCryptEvent OnEncodeString;
    TQOZIniCryptEvent OnDecodeString;
    TQOZIniCtrlGetXmlRoot OnGetXmlRootName;

    // Public only.
    const String& Section() const { return FLastSection; }
    void SetSection(const String& Value);
    TQOZMemIniFile* MemIniFile() const { return FMemIniFile; }
    const IXMLDocumentPtr& Xml() const { return FXml; }

    // Names.
    String GetIniName() const;
    String GetXmlName() const;
    String GetRegPath() const;
    String GetSectionName(const String& Section);
    String GetCounterIdent(Byte N) const;

    // Life cycle of the memory INI and the XML document.
    void Load();
    void Save();
    void Clear();

    // Single values.
    String ReadString(const String& Section, const String& Ident, const String& Default);
    void WriteString(const String& Section, const String& Ident, const String& Value);
    Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
    void WriteInteger(const String& Section, const String& Ident, Integer Value);
    bool ReadBool(const String& Section, const String& Ident, bool Default);
    void WriteBool(const String& Section, const String& Ident, bool Value);
    Double ReadFloat(const String& Section, const String& Ident, Double Default);
    void WriteFloat(const String& Section, const String& Ident, Double Value);
    TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default);
    void WriteDate(const String& Section, const String& Ident, TDateTime Value);
    TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default);
    void WriteDateTime(const String& Section, const String& Ident, TDateTime Value);
    TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default);
    void WriteTime(const String& Section, const String& Ident, TDateTime Value);
    TColor ReadColor(const String& Section, const String& Ident, TColor Default);
    void WriteColor(const String& Section, const String& Ident, TColor Value);
    // An empty value leaves the font as it is and answers false.
    bool ReadFont(const String& Section, const String& Ident, TFont* Font);
    void WriteFont(const String& Section, const String& Ident, TFont* Font);
    TPoint ReadPoint(const String& Section, const String& Ident, const TPoint& Default);
    void WritePoint(const String& Section, const String& Ident, const TPoint& Value);
    TRect ReadRect(const String& Section, const String& Ident, const TRect& Default);
    void WriteRect(const String& Section, const String& Ident, const TRect& Value);

    // Sections and values.
    void DeleteKey(const String& Section, const String& Ident);
    void EraseSection(const String& Section);
    void ReadSection(const String& Section, TStrings* Strings);
    void ReadSections(TStrings* Strings);
    void ReadSectionValues(const String& Section, TStrings* Strings);
    // Neither question creates a file, key or element. SectionExists takes the name as stored.
    bool SectionExists(const String& Section);
    bool ValueExists(const String& Section, const String& Ident);

    // Numbered string lists.
    void WriteStringsExt(const String& Section, const String& IdentPrefix, Byte Count, TStrings* Strings);
    void WriteStrings(const String& Section, const String& IdentPrefix, TStrings* Strings);
    void ReadStringsExt(const String& Section, const String& IdentPrefix, Byte Count, TStrings* Strings);
    void ReadStrings(const String& Section, const String& IdentPrefix, TStrings* Strings);

    // Name=value lists, never encoded.
    void WriteColorList(const String& Section, TStrings* Strings);
    void ReadColorList(const String& Section, TStrings* Strings);

    // The published properties of Obj.
    void WriteObject(const String& Section, TObject* Obj);
    void ReadObject(const String& Section, TObject* Obj);

    virtual void GetNetUserName(String& Value);
    virtual void DoEncode(const String& S, String& Result);
    virtual void DoDecode(const String& S, String& Result);
    virtual void DoGetXmlRoot(String& Value);

protected:
    void RecreateMemIni();
    void RecreateXML();

private:
    bool FCommon = true;
    bool FNetUser = false;
    String FIniFile;
    String FLastSection;
    String FUser;
    TQOZPathPrefix FIniPrefix = ppWindows;
    TQOZMemIniFile* FMemIniFile = nullptr;
    bool FMemIniUtf8 = false;
    TQOZRegRootKey FRootKey = rpCurrentUser;
    String FRemoteComputer;
    String FRegPath;
    String FXmlFile;
    IXMLDocumentPtr FXml;
    bool FAlphaCounter = false;
    Byte FMaxEntries = 16;
    TQOZIniTarget FTarget = itRegistry;
    TQOZIniTarget FHTarget = itAuto;
    Word FKey = 40617;
    bool FCoded = false;
    TQOZIniCryptMode FCryptMode = icmKey;

    // The operations below take resolved section names.
    TQOZRegIniFile* NewRegIni(bool ReadOnly) const;
    TQOZMemIniFile& MemIni() const;
    IXMLDocument& XmlDoc() const;
    template <class TFn> auto WithIni(bool ReadOnly, TFn Fn);
    String RawReadString(const String& Sec, const String& Ident, const String& Default);
    void RawWriteString(const String& Sec, const String& Ident, const String& Value);
    bool RawValueExists(const String& Sec, const String& Ident);
    void RawEraseSection(const String& Sec);
    String Encode(const String& S);
    String Decode(const String& S);
};

// XML elements of the store: a section is a child of the document element, a value a child
// of its section. With Create, missing elements are appended.
IXMLNodePtr GetXmlElem(IXMLDocument* Document, const String& Section, bool Create);
IXMLNodePtr GetXmlElem(IXMLDocument* Document, const String& Section, const String& Ident, bool Create);
bool TryGetXmlElem(IXMLDocument* Document, const String& Section, IXMLNodePtr& Element);
bool TryGetXmlElem(IXMLDocument* Document, const String& Section, const String& Ident, IXMLNodePtr& Element);
void EraseXmlSection(const IXMLNodePtr& Element);

// Published properties of Obj as values of Section: ordinals, floats and strings that are
// stored and writable. A value equal to its default is removed rather than written, so an
// older value cannot come back on loading.
void QOZSaveObjectProperties(TCustomIniFile* IniFile, const String& Section, TObject* Obj);
void QOZSaveObjectProperties(IXMLDocument* Document, const String& Section, TObject* Obj);
// Sets every writable property that the section holds; the others keep their values.
void QOZLoadObjectProperties(TCustomIniFile* IniFile, const String& Section, TObject* Obj);
void QOZLoadObjectProperties(IXMLDocument* Document, const String& Section, TObject* Obj);
