// The settings store over its four targets: naming, sections, single values.

#include "test_inictrl_fixture.h"

#include "core/QOZStrings.h"
#include "core/QOZXmlUtils.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "vcl/Graphics.h"
#include "win/WinBase.h"

#include <regex>

namespace {

using namespace qoz_inictrl_test;

// With no properties set the store reports itAuto and holds neither a memory file nor an XML
// document; a write with an empty section goes to the registry under the default path in the
// Common subkey.
TEST_F(IniCtrlTest, NewStoreWritesToTheDefaultRegistryKey) {
    TQOZIniCtrl ini(nullptr);
    EXPECT_EQ(ini.Target(), itAuto);
    EXPECT_EQ(ini.MemIniFile(), nullptr);
    EXPECT_EQ(ini.Xml(), nullptr);
    ini.WriteString(u"", u"ListBoxData", u"data");

    String path = QOZDefaultRegPathProc();
    EXPECT_EQ(path.substr(0, 9), u"Software\\");
    EXPECT_EQ(path.back(), u'\\');
    EXPECT_EQ(ini.GetRegPath(), path);
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, path + u"Common", u"ListBoxData"), u"data");
    EXPECT_EQ(ini.ReadString(u"Common", u"ListBoxData", u""), u"data");
}

// Every published property except events must equal its declared default right after construction,
// so a form holding an untouched store saves none of them; About is never stored at all.
TEST_F(IniCtrlTest, PublishedDefaultsMatchTheConstructor) {
    TQOZIniCtrl ini(nullptr);
    for (const TPropInfo& p : GetPropList(&ini)) {
        if (p.Kind == tkMethod) continue;
        EXPECT_TRUE(IsDefaultPropertyValue(&ini, &p)) << UTF8Encode(p.Name);
    }
    EXPECT_FALSE(IsStoredProp(&ini, GetPropInfo(&ini, u"About")));
    // Target must follow every naming property so a loading form opens the right file.
    const TPropList& list = GetPropList(&ini);
    // Both indices start at -1; last ends at the highest position of any naming property, so the
    // check fails if Target is missing or comes before any of them.
    int target = -1, last = -1;
    for (int i = 0; i < list.Count(); ++i) {
        if (list[i].Name == u"Target") target = i;
        for (const Char* n : {u"IniFile", u"MemIniUtf8", u"IniPrefix", u"XmlFile", u"User", u"RegPath", u"RegRoot"})
            if (list[i].Name == n) last = i;
    }
    EXPECT_GT(target, last);
}

TEST_F(IniCtrlTest, FileAndKeyNames) {
    TQOZIniCtrl ini(nullptr);
    // The default ini name is the program file name with its extension dropped and .ini added,
    // under the ppWindows prefix, while the XML name keeps the module's full path and only swaps
    // the extension.
    String program = ExtractFileName(SysModuleFileName());
    String base = ChangeFileExt(program, u"");
    EXPECT_EQ(ini.GetIniName(), QOZCreatePathPrefix(ppWindows, true) + base + u".ini");
    EXPECT_EQ(ini.GetIniName().substr(0, Win().size()), Win());
    EXPECT_EQ(ini.GetXmlName(), ChangeFileExt(SysModuleFileName(), u".xml"));

    // Under ppFixed the given path is used unchanged, and a name with no extension is stored with
    // .ini appended, so IniFile itself already reports the added extension.
    ini.SetIniPrefix(ppFixed);
    ini.SetIniFile(u"/some/dir/settings");
    EXPECT_EQ(ini.IniFile(), u"/some/dir/settings.ini");
    EXPECT_EQ(ini.GetIniName(), u"/some/dir/settings.ini");
    // Under ppProgram only the file name part of the path is kept and placed after QOZAppPath, and
    // an existing extension such as .cfg is left as it is.
    ini.SetIniPrefix(ppProgram);
    ini.SetIniFile(u"/some/dir/app.cfg");
    EXPECT_EQ(ini.GetIniName(), QOZAppPath() + u"app.cfg");

    struct {
        const Char *in, *stored;
    } xml[] = {{u"/d/store", u"/d/store.xml"}, {u"/d/store.txt", u"/d/store.txt"}, {u"", u""}};
    for (auto& c : xml) {
        ini.SetXmlFile(c.in);
        EXPECT_EQ(ini.XmlFile(), c.stored) << UTF8Encode(c.in);
    }

    // An empty or all-blank path falls back to the default path, and any other path ends with
    // exactly one backslash whether or not one was given.
    for (const Char* blank : {u"", u"   "}) {
        ini.SetRegPath(blank);
        EXPECT_EQ(ini.GetRegPath(), QOZDefaultRegPathProc());
    }
    ini.SetRegPath(u"Software\\Firm");
    EXPECT_EQ(ini.GetRegPath(), u"Software\\Firm\\");
    ini.SetRegPath(u"Software\\Firm\\");
    EXPECT_EQ(ini.GetRegPath(), u"Software\\Firm\\");
}

// Overriding the hook gives NetUser a fixed name, so the net-user case resolves to bob whatever
// account runs the test.
class NetUserIni : public TQOZIniCtrl {
public:
    using TQOZIniCtrl::TQOZIniCtrl;
    void GetNetUserName(String& Value) override { Value = u"bob"; }
};

TEST_F(IniCtrlTest, SectionNames) {
    struct Step {
        const Char* section;
        const Char* resolved;
    };
    // Each case sets target, Common, User and NetUser on a new store and then resolves its steps
    // in order, because an empty or blank section repeats the last section resolved, or gives
    // Common when that is empty.
    struct Case {
        const char* name;
        TQOZIniTarget target;
        bool common, netUser;
        const Char* user;
        std::vector<Step> steps;
    } cases[] = {
        {"common", itIniFile, true, false, u"", {{u"", u"Common"}, {u"Form1", u"Form1"}, {u"  ", u"Form1"}}},
        {"empty user", itIniFile, false, false, u"", {{u"", u"Common"}, {u"Form1", u".Form1"}, {u"", u".Form1"}}},
        {"user", itMemIniFile, false, false, u"ann", {{u"Form1", u"ann.Form1"}, {u"", u"ann.Form1"}}},
        {"net user", itXml, false, true, u"", {{u"Form1", u"bob.Form1"}}},
        {"registry", itRegistry, false, false, u"ann",
         {{u"Form1", u"Form1"}, {u"#ROOT", u""}, {u"", u"Common"}, {u"#root", u"#root"}}},
    };
    // With Common on, sections stay unprefixed; with it off, the user name and a dot go in front,
    // an empty user giving .Form1; on the registry no user is added, #ROOT resolves to an empty
    // name and lowercase #root stays as it is, so the blank step after #ROOT gives Common.
    for (auto& c : cases) {
        NetUserIni ini(nullptr);
        Configure(ini, c.target);
        ini.SetCommon(c.common);
        ini.SetUser(c.user);
        ini.SetNetUser(c.netUser);
        for (auto& s : c.steps) EXPECT_EQ(ini.GetSectionName(s.section), s.resolved) << c.name << " " << UTF8Encode(s.section);
    }
    // Turning NetUser on fills User from GetNetUserName at once, without any section being
    // resolved first.
    NetUserIni ini(nullptr);
    ini.SetNetUser(true);
    EXPECT_EQ(ini.User(), u"bob");
    ini.SetSection(u"Main");
    EXPECT_EQ(ini.Section(), u"Main");
}

// The second write uses an empty section, which repeats the resolved ann.Form1, so both values sit
// in one file section under the user prefix.
TEST_F(IniCtrlTest, ResolvedSectionsReachTheFile) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itIniFile);
    ini.SetCommon(false);
    ini.SetUser(u"ann");
    ini.WriteString(u"Form1", u"Left", u"10");
    ini.WriteString(u"", u"Top", u"20");
    TIniFile file(ini.GetIniName());
    EXPECT_EQ(file.ReadString(u"ann.Form1", u"Left", u""), u"10");
    EXPECT_EQ(file.ReadString(u"ann.Form1", u"Top", u""), u"20");
}

TEST_F(IniCtrlTest, RootSectionOnTheRegistry) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itRegistry);
    // Upper-case #ROOT writes the value on the RegPath key itself, while #root, not matching in
    // case, becomes a subkey of that name.
    ini.WriteString(u"#ROOT", u"Version", u"3");
    ini.WriteString(u"#root", u"Version", u"4");
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, u"Software\\QOZTest", u"Version"), u"3");
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, u"Software\\QOZTest\\#root", u"Version"), u"4");
    EXPECT_EQ(ini.ReadString(u"#ROOT", u"Version", u""), u"3");

    // Changing RegRoot moves later writes and reads to the HKEY_LOCAL_MACHINE hive under the same
    // path.
    ini.SetRegRoot(rpLocalMachine);
    ini.WriteInteger(u"Main", u"Count", 7);
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, u"Software\\QOZTest\\Main", u"Count"), u"7");
    EXPECT_EQ(ini.ReadInteger(u"Main", u"Count", 0), 7);
}

// Every typed value written and read back through a fresh store on the same target, plain and
// with each crypt mode; a missing value gives the default.
TEST_F(IniCtrlTest, TypedValuesRoundTripOnEveryTarget) {
    const TDateTime date = EncodeDate(2024, 2, 29);
    const TDateTime time = EncodeTime(13, 45, 30, 0);
    const TRect rect{1, -2, 300, 400};
    for (TQOZIniTarget target : AllTargets) {
        // Mode -1 stands for Encoded off; each value from 0 up to icmTextKey is cast to a crypt
        // mode and used with Encoded on.
        for (int mode = -1; mode <= icmTextKey; ++mode) {
            // The key coding gives any byte (line breaks, blanks, zero): no target holds every
            // value; it has its own test below.
            if (mode == icmKey) continue;
            SCOPED_TRACE(std::string(TargetName(target)) + " mode " + std::to_string(mode));
            Reset();
            // The writer and the fresh reader get the same setup, since a reader with another
            // target, Encoded flag or crypt mode would look in another place or decode
            // differently.
            auto setup = [&](TQOZIniCtrl& ini) {
                Configure(ini, target);
                ini.SetEncoded(mode >= 0);
                if (mode >= 0) ini.SetCryptMode(TQOZIniCryptMode(mode));
            };
            {
                // The writer lives in its own block so it is destroyed before the reader is built,
                // and Save is called explicitly because destroying a memory file store does not
                // write it.
                TQOZIniCtrl ini(nullptr);
                setup(ini);
                ini.WriteString(u"Form1", u"Caption", u"Grüße, \"world\" = 1");
                ini.WriteString(u"Form1", u"Empty", u"");
                ini.WriteInteger(u"Form1", u"Count", -42);
                ini.WriteBool(u"Form1", u"On", true);
                ini.WriteBool(u"Form1", u"Off", false);
                ini.WriteFloat(u"Form1", u"Ratio", 1.25e-7);
                ini.WriteDate(u"Form1", u"Date", date);
                ini.WriteDateTime(u"Form1", u"Stamp", date + time);
                ini.WriteTime(u"Form1", u"Time", time);
                ini.WriteColor(u"Form1", u"Color", 0x00123456);
                ini.WritePoint(u"Form1", u"Pos", TPoint{-5, 17});
                ini.WriteRect(u"Form1", u"Bounds", rect);
                TFont font;
                font.SetName(u"Courier New");
                font.SetStyle({fsStrikeOut});
                ini.WriteFont(u"Form1", u"Font", &font);
                ini.Save();
            }
            TQOZIniCtrl ini(nullptr);
            setup(ini);
            EXPECT_EQ(ini.ReadString(u"Form1", u"Caption", u"?"), u"Grüße, \"world\" = 1");
            EXPECT_EQ(ini.ReadString(u"Form1", u"Empty", u"?"), u"");
            EXPECT_EQ(ini.ReadInteger(u"Form1", u"Count", 0), -42);
            EXPECT_TRUE(ini.ReadBool(u"Form1", u"On", false));
            EXPECT_FALSE(ini.ReadBool(u"Form1", u"Off", true));
            EXPECT_DOUBLE_EQ(ini.ReadFloat(u"Form1", u"Ratio", 0), 1.25e-7);
            EXPECT_EQ(ini.ReadDate(u"Form1", u"Date", 0), date);
            // A tolerance of 1e-8 of a day is under a millisecond, so the stored text only has to
            // keep the time to that precision.
            EXPECT_NEAR(ini.ReadDateTime(u"Form1", u"Stamp", 0), date + time, 1e-8);
            EXPECT_NEAR(ini.ReadTime(u"Form1", u"Time", 0), time, 1e-8);
            EXPECT_EQ(ini.ReadColor(u"Form1", u"Color", 0), 0x00123456);
            EXPECT_EQ(ini.ReadPoint(u"Form1", u"Pos", TPoint{}), (TPoint{-5, 17}));
            EXPECT_EQ(ini.ReadRect(u"Form1", u"Bounds", TRect{}), rect);
            TFont font;
            EXPECT_TRUE(ini.ReadFont(u"Form1", u"Font", &font));
            EXPECT_EQ(font.Name(), u"Courier New");
            EXPECT_EQ(font.Style(), TFontStyles{fsStrikeOut});
            // ReadFont returns false for a missing value and, as the Fonts test shows, leaves the
            // font unchanged.
            EXPECT_FALSE(ini.ReadFont(u"Form1", u"Missing", &font));

            // A missing key and a missing section both give the default, as do the typed reads
            // below.
            EXPECT_EQ(ini.ReadString(u"Form1", u"Missing", u"dflt"), u"dflt");
            EXPECT_EQ(ini.ReadString(u"Nowhere", u"Missing", u"dflt"), u"dflt");
            EXPECT_EQ(ini.ReadInteger(u"Form1", u"Missing", 9), 9);
            EXPECT_TRUE(ini.ReadBool(u"Form1", u"Missing", true));
            EXPECT_EQ(ini.ReadFloat(u"Form1", u"Missing", 2.5), 2.5);
            EXPECT_EQ(ini.ReadDate(u"Form1", u"Missing", date), date);
            EXPECT_EQ(ini.ReadColor(u"Form1", u"Missing", 0x0000FF), 0x0000FF);
            EXPECT_EQ(ini.ReadRect(u"Form1", u"Missing", rect), rect);
        }
    }
}

// Even with Encoded on and icmTextKey, integers and booleans are stored as plain text, while
// strings, dates and floats take the coded form.
TEST_F(IniCtrlTest, StoredForms) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itIniFile);
    ini.SetEncoded(true);
    ini.SetCryptMode(icmTextKey);
    ini.WriteInteger(u"S", u"Int", 42);
    ini.WriteBool(u"S", u"Bool", true);
    ini.WriteString(u"S", u"Key", u"AB");
    ini.WriteDate(u"S", u"Date", EncodeDate(2020, 1, 2));
    ini.WriteFloat(u"S", u"Float", 0.5);
    TIniFile file(ini.GetIniName());
    EXPECT_EQ(file.ReadString(u"S", u"Int", u""), u"42");
    EXPECT_EQ(file.ReadString(u"S", u"Bool", u""), u"1");
    // "AB" under the key 40617 is DF F7; with one space of padding that is "goLP".
    EXPECT_EQ(file.ReadString(u"S", u"Key", u""), u"2:goLP");
    // The coded form is digits, a colon, then characters from 0 to o, a range of 64 characters.
    const std::regex textForm("^[0-9]+:[0-o]+$");
    for (const Char* name : {u"Date", u"Float", u"Key"})
        EXPECT_TRUE(std::regex_match(UTF8Encode(file.ReadString(u"S", name, u"")), textForm)) << UTF8Encode(name);

    // With Encoded off a float is stored as plain text and a colour with a standard name as that
    // name, while hex text with a $ prefix still reads back as a colour.
    ini.SetEncoded(false);
    ini.WriteFloat(u"S", u"Float", 0.5);
    ini.WriteColor(u"S", u"Color", 0x00FF00);
    ini.WriteColor(u"S", u"Named", 0x0000FF);
    EXPECT_EQ(file.ReadString(u"S", u"Float", u""), u"0.5");
    EXPECT_EQ(file.ReadString(u"S", u"Color", u""), u"clLime");
    EXPECT_EQ(file.ReadString(u"S", u"Named", u""), u"clRed");
    file.WriteString(u"S", u"Hex", u"$00123456");
    EXPECT_EQ(ini.ReadColor(u"S", u"Hex", 0), 0x123456);
    // Dates typed with another separator still read.
    file.WriteString(u"S", u"Date", u"3-4-2021");
    EXPECT_EQ(ini.ReadDate(u"S", u"Date", 0), EncodeDate(2021, 3, 4));

    // Unreadable text raises the conversion errors.
    file.WriteString(u"S", u"Bad", u"x");
    EXPECT_THROW(ini.ReadFloat(u"S", u"Bad", 0), EConvertError);
    EXPECT_THROW(ini.ReadDate(u"S", u"Bad", 0), EConvertError);
    EXPECT_THROW(ini.ReadColor(u"S", u"Bad", 0), EConvertError);
    // Unlike the other reads, ReadPoint on unreadable text neither raises nor returns the default,
    // but gives the point (0, 0).
    EXPECT_EQ(ini.ReadPoint(u"S", u"Bad", TPoint{4, 4}), (TPoint{0, 0}));
}

TEST_F(IniCtrlTest, Fonts) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itIniFile);
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(12);
    font.SetColor(clRed);
    font.SetStyle({fsBold, fsUnderline});
    ini.WriteFont(u"S", u"Font", &font);
    TIniFile file(ini.GetIniName());
    // The font is stored as name, size, colour, then bold, italic, underline and strikeout as 1 or
    // 0, so bold plus underline gives 1,0,1,0.
    EXPECT_EQ(file.ReadString(u"S", u"Font", u""), u"Arial,12,clRed,1,0,1,0");

    struct Case {
        const Char* text;
        bool result;
        const Char* name;
        int size;
        TColor color;
        TFontStyles style;
    } cases[] = {
        {u"Arial,12,clRed,1,0,1,0", true, u"Arial", 12, clRed, {fsBold, fsUnderline}},
        {u"Courier New,x,$00010203,256,2,0,-1", true, u"Courier New", 10, 0x010203, {fsItalic, fsStrikeOut}},
        {u"Arial,12,clRed,1,0,1", true, u"Tahoma", 8, clBlue, {fsItalic}}, // six fields: unchanged
        {nullptr, false, u"Tahoma", 8, clBlue, {fsItalic}},                // missing: unchanged
    };
    // In the second case the unreadable size gives 10, not the font's 8, and among the flags 256
    // reads as off while 2 and -1 read as on; in the third, six fields leave the font as it was
    // yet still return true.
    for (auto& c : cases) {
        if (c.text) file.WriteString(u"S", u"Read", c.text);
        else file.DeleteKey(u"S", u"Read");
        TFont f;
        f.SetName(u"Tahoma");
        f.SetSize(8);
        f.SetColor(clBlue);
        f.SetStyle({fsItalic});
        EXPECT_EQ(ini.ReadFont(u"S", u"Read", &f), c.result);
        EXPECT_EQ(f.Name(), c.name);
        EXPECT_EQ(f.Size(), c.size);
        EXPECT_EQ(f.Color(), c.color);
        EXPECT_EQ(f.Style(), c.style);
    }
    TFont f;
    file.WriteString(u"S", u"Read", u"Arial,12,noColour,1,0,1,0");
    // An unknown colour name or a non-numeric flag raises instead of falling back, unlike an
    // unreadable size.
    EXPECT_THROW(ini.ReadFont(u"S", u"Read", &f), EConvertError);
    file.WriteString(u"S", u"Read", u"Arial,12,clRed,yes,0,1,0");
    EXPECT_THROW(ini.ReadFont(u"S", u"Read", &f), EConvertError);
}

TEST_F(IniCtrlTest, KeyCodingOnTheRegistry) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itRegistry);
    ini.SetEncoded(true);
    // Without SetCryptMode, Encoded alone makes the registry hold other characters than AB, which
    // the same store decodes back.
    ini.WriteString(u"S", u"Key", u"AB");
    EXPECT_EQ(RegValue(HKEY_CURRENT_USER, u"Software\\QOZTest\\S", u"Key"), u"\u00DF\u00F7");
    EXPECT_EQ(ini.ReadString(u"S", u"Key", u""), u"AB");
    // Changing EncKey makes the same stored characters decode to something else, so values must be
    // read with the key they were written with.
    ini.SetEncKey(1);
    EXPECT_NE(ini.ReadString(u"S", u"Key", u""), u"AB");
}

TEST_F(IniCtrlTest, CustomCryptMode) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itMemIniFile);
    ini.SetEncoded(true);
    ini.SetCryptMode(icmCustom);
    // With icmCustom and no handlers assigned, the value is stored as it is.
    ini.WriteString(u"S", u"Plain", u"as is");
    EXPECT_EQ(ini.MemIniFile()->ReadString(u"S", u"Plain", u""), u"as is");

    ini.OnEncodeString = [](TObject*, String& v) { v = u"<" + v + u">"; };
    // The decoder drops the first and last characters, undoing the encoder's brackets, so the file
    // holds <x> and the store reads x.
    ini.OnDecodeString = [](TObject*, String& v) { v = v.substr(1, v.size() - 2); };
    ini.WriteString(u"S", u"Wrapped", u"x");
    EXPECT_EQ(ini.MemIniFile()->ReadString(u"S", u"Wrapped", u""), u"<x>");
    EXPECT_EQ(ini.ReadString(u"S", u"Wrapped", u""), u"x");
    // A missing value gives the decoded encoded default.
    EXPECT_EQ(ini.ReadString(u"S", u"Missing", u"d"), u"d");
}

TEST_F(IniCtrlTest, XmlFileLayout) {
    // The XML target builds an in-memory document with a root element named root and writes no
    // file until Save.
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itXml);
    ASSERT_NE(ini.Xml(), nullptr);
    ASSERT_NE(ini.Xml()->DocumentElement(), nullptr);
    EXPECT_EQ(ini.Xml()->DocumentElement()->NodeName(), u"root");
    EXPECT_FALSE(ini.Xml()->DocumentElement()->HasChildNodes());
    EXPECT_FALSE(FileExists(ini.GetXmlName()));

    ini.WriteString(u"Main", u"Name", u"a<b");
    ini.WriteInteger(u"Main", u"Count", 3);
    ini.WriteBool(u"Main", u"On", true);
    ini.Save();
    ASSERT_TRUE(FileExists(ini.GetXmlName()));
    // The saved document has version 1.0 and one element per section holding one child element per
    // value; the document escapes the text so a<b comes back intact, and the written true reads
    // back as a Boolean.
    IXMLDocumentPtr doc = LoadXmlDocument(ini.GetXmlName());
    EXPECT_EQ(doc->Version(), u"1.0");
    IXMLNodePtr main = doc->DocumentElement()->ChildNodes()->FindNode(u"Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->ChildNodes()->FindNode(u"Name")->Text(), u"a<b");
    EXPECT_EQ(main->ChildNodes()->FindNode(u"Count")->Text(), u"3");
    EXPECT_EQ(main->ChildNodes()->FindNode(u"On")->NodeValue().AsBoolean(), true);

    // The root name comes from the event; Clear starts an empty document without writing.
    ini.OnGetXmlRootName = [](TObject*, String& v) { v = u"settings"; };
    ini.Clear();
    EXPECT_EQ(ini.Xml()->DocumentElement()->NodeName(), u"settings");
    EXPECT_EQ(LoadXmlDocument(ini.GetXmlName())->DocumentElement()->NodeName(), u"root");
    // Names that are not XML names are refused by the document.
    EXPECT_THROW(ini.WriteString(u"1 bad", u"x", u"y"), EXMLDocError);
}

// Section and value management on every target, including the questions, which must not
// create anything.
TEST_F(IniCtrlTest, SectionsAndValuesOnEveryTarget) {
    for (TQOZIniTarget target : AllTargets) {
        SCOPED_TRACE(TargetName(target));
        Reset();
        TQOZIniCtrl ini(nullptr);
        Configure(ini, target);

        EXPECT_FALSE(ini.SectionExists(u"Main"));
        EXPECT_FALSE(ini.ValueExists(u"Main", u"A"));
        EXPECT_FALSE(FileExists(ini.GetIniName()));
        EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, u"Software\\QOZTest"));
        if (ini.Xml()) { EXPECT_FALSE(ini.Xml()->DocumentElement()->HasChildNodes()); }

        ini.WriteString(u"Main", u"A", u"1");
        ini.WriteString(u"Main", u"B", u"2");
        ini.WriteString(u"Main", u"C", u"");
        ini.WriteString(u"Other", u"X", u"9");

        EXPECT_TRUE(ini.SectionExists(u"Main"));
        EXPECT_FALSE(ini.SectionExists(u"Gone"));
        EXPECT_TRUE(ini.ValueExists(u"Main", u"B"));
        EXPECT_FALSE(ini.ValueExists(u"Main", u"Z"));
        EXPECT_FALSE(ini.ValueExists(u"Gone", u"A"));
        EXPECT_FALSE(ini.SectionExists(u"Gone"));

        // The list starts with a stale line so the test shows ReadSection replaces the contents
        // rather than appending.
        TStringList list;
        list.Add(u"stale");
        ini.ReadSection(u"Main", &list);
        EXPECT_EQ(Lines(list), (std::vector<String>{u"A", u"B", u"C"}));
        ini.ReadSections(&list);
        // Sections are compared sorted, so only which sections exist is checked, not their order.
        EXPECT_EQ(Sorted(list), (std::vector<String>{u"Main", u"Other"}));
        ini.ReadSectionValues(u"Main", &list);
        // An empty value has no line on the XML target.
        std::vector<String> values{u"A=1", u"B=2", u"C="};
        if (target == itXml) values.pop_back();
        EXPECT_EQ(Lines(list), values);
        // UpdateCount back at 0 means every update the reads began on the list was ended.
        EXPECT_EQ(list.UpdateCount(), 0);

        ini.DeleteKey(u"Main", u"A");
        // Deleting a key that is not there, or one in a missing section, does nothing and raises
        // nothing.
        ini.DeleteKey(u"Main", u"Nope");
        ini.DeleteKey(u"Gone", u"A");
        EXPECT_FALSE(ini.ValueExists(u"Main", u"A"));
        EXPECT_TRUE(ini.ValueExists(u"Main", u"B"));

        ini.EraseSection(u"Main");
        // Erasing a missing section is likewise ignored, and erasing Main leaves Other intact.
        ini.EraseSection(u"Gone");
        EXPECT_FALSE(ini.ValueExists(u"Main", u"B"));
        EXPECT_EQ(ini.ReadString(u"Other", u"X", u""), u"9");
        ini.ReadSection(u"Main", &list);
        EXPECT_EQ(list.Count(), 0);
    }
}

// With a deep path none of whose keys exist, the questions and reads return defaults without
// creating any key, not even Software\QOZTest.
TEST_F(IniCtrlTest, RegistryQuestionsOpenReadOnly) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itRegistry);
    ini.SetRegPath(u"Software\\QOZTest\\Deep\\Path");
    EXPECT_FALSE(ini.SectionExists(u"Main"));
    EXPECT_FALSE(ini.ValueExists(u"Main", u"A"));
    TStringList list;
    ini.ReadSections(&list);
    ini.ReadSection(u"Main", &list);
    EXPECT_EQ(ini.ReadString(u"Main", u"A", u"d"), u"d");
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, u"Software\\QOZTest"));

    // Writing to #ROOT creates the RegPath key itself, which makes the value visible, but creates
    // no Main subkey.
    ini.WriteString(u"#ROOT", u"A", u"1");
    EXPECT_TRUE(ini.ValueExists(u"#ROOT", u"A"));
    EXPECT_FALSE(ini.SectionExists(u"Main"));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, u"Software\\QOZTest\\Deep\\Path\\Main"));
}

TEST_F(IniCtrlTest, MemIniLifeCycle) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itMemIniFile);
    ini.WriteString(u"S", u"A", u"saved");
    ini.Save();
    ini.WriteString(u"S", u"A", u"unsaved");
    // Reads are served from memory, so the unsaved write is what comes back until the file is
    // reread.
    EXPECT_EQ(ini.ReadString(u"S", u"A", u""), u"unsaved");

    // Leaving the target and coming back discards unsaved changes and rereads the file.
    ini.SetTarget(itIniFile);
    EXPECT_EQ(ini.MemIniFile(), nullptr);
    ini.SetTarget(itMemIniFile);
    EXPECT_EQ(ini.ReadString(u"S", u"A", u""), u"saved");
    ini.WriteString(u"S", u"A", u"again");
    // Load likewise rereads the file and drops the unsaved write of again.
    ini.Load();
    EXPECT_EQ(ini.ReadString(u"S", u"A", u""), u"saved");

    // A new file name moves Save without reloading.
    String other = Dir() + u"/other";
    ini.WriteString(u"S", u"B", u"kept");
    ini.SetIniFile(other);
    // The new name gets .ini appended as on the other file targets, and the unsaved B stays
    // readable.
    EXPECT_EQ(ini.MemIniFile()->FileName(), other + u".ini");
    EXPECT_EQ(ini.ReadString(u"S", u"B", u""), u"kept");
    ini.Save();
    EXPECT_EQ(TIniFile(other + u".ini").ReadString(u"S", u"B", u""), u"kept");

    // Clear empties the memory only; destruction never writes.
    ini.Clear();
    EXPECT_EQ(ini.ReadString(u"S", u"A", u"none"), u"none");
    EXPECT_EQ(TIniFile(other + u".ini").ReadString(u"S", u"A", u""), u"saved");

    // UTF-8 writes the file with its byte-order mark.
    ini.SetMemIniUtf8(true);
    ini.WriteString(u"S", u"U", u"ä");
    ini.Save();
    std::string bytes = ReadBytes(other + u".ini");
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
}

// The XML target behaves like the memory file: Load drops unsaved writes, leaving the target drops
// the document and returning reloads it from the file.
TEST_F(IniCtrlTest, XmlLifeCycle) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itXml);
    ini.WriteString(u"S", u"A", u"saved");
    ini.Save();
    ini.WriteString(u"S", u"A", u"unsaved");
    ini.Load();
    EXPECT_EQ(ini.ReadString(u"S", u"A", u""), u"saved");
    ini.SetTarget(itRegistry);
    EXPECT_EQ(ini.Xml(), nullptr);
    ini.SetTarget(itXml);
    EXPECT_EQ(ini.ReadString(u"S", u"A", u""), u"saved");
    // A damaged file raises when the document is opened.
    WriteBytes(ini.GetXmlName(), "<root><S>");
    EXPECT_THROW(ini.Load(), EXMLDocError);
}

} // namespace
