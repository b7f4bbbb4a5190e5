// The settings store: string lists, name=value lists, objects by their published properties,
// and the memory INI's own operations.

#include "test_inictrl_fixture.h"

#include "core/QOZXmlUtils.h"
#include "rtl/Persistent.h"
#include "rtl/Streams.h"

namespace {

using namespace qoz_inictrl_test;

// ikThree has ordinal 2, the number the object test reads back as an integer for Kind.
enum TIniTestKind { ikOne, ikTwo, ikThree };
REGISTER_ENUM(TIniTestKind, ikOne, ikTwo, ikThree)
using TIniTestKinds = TSet<TIniTestKind>;

// An object with one published property of every kind the store saves, one it skips and one
// that is not stored.
class TIniTestObj : public TPersistent {
    DECLARE_CLASS(TIniTestObj, TPersistent)
public:
    Integer Width = 10;
    TIniTestKind Kind = ikOne;
    bool Flag = false;
    TIniTestKinds Kinds;
    Double Ratio = 0;
    String Caption;
    Int64 Big = 0;
    Integer Hidden = 0;

    Integer GetWidth() const { return Width; }
    void SetWidth(Integer V) { Width = V; }
    TIniTestKind GetKind() const { return Kind; }
    void SetKind(TIniTestKind V) { Kind = V; }
    bool GetFlag() const { return Flag; }
    void SetFlag(bool V) { Flag = V; }
    TIniTestKinds GetKinds() const { return Kinds; }
    void SetKinds(TIniTestKinds V) { Kinds = V; }
    Double GetRatio() const { return Ratio; }
    void SetRatio(Double V) { Ratio = V; }
    const String& GetCaption() const { return Caption; }
    void SetCaption(const String& V) { Caption = V; }
    Int64 GetBig() const { return Big; }
    void SetBig(Int64 V) { Big = V; }
    Integer GetHidden() const { return Hidden; }
    void SetHidden(Integer V) { Hidden = V; }
    Integer GetReadOnly() const { return 5; }
};

// Width, Kind, Flag and Kinds have declared defaults. The object test shows that an object equal
// to its defaults leaves its section empty, and that Big, Hidden and ReadOnly never appear among
// the written names.
PUBLISHED(TIniTestObj) {
    b.property(u"Width", &TIniTestObj::GetWidth, &TIniTestObj::SetWidth).defaultValue(10);
    b.property(u"Kind", &TIniTestObj::GetKind, &TIniTestObj::SetKind).defaultValue(ikOne);
    b.property(u"Flag", &TIniTestObj::GetFlag, &TIniTestObj::SetFlag).defaultValue(false);
    b.property(u"Kinds", &TIniTestObj::GetKinds, &TIniTestObj::SetKinds).defaultValue(TIniTestKinds());
    b.property(u"Ratio", &TIniTestObj::GetRatio, &TIniTestObj::SetRatio);
    b.property(u"Caption", &TIniTestObj::GetCaption, &TIniTestObj::SetCaption);
    // Int64 is the kind the store skips: Big = 1 is neither written nor read back.
    b.property(u"Big", &TIniTestObj::GetBig, &TIniTestObj::SetBig);
    // stored(false) keeps Hidden out of the section, so loading leaves the target's own value (8
    // in the test).
    b.property(u"Hidden", &TIniTestObj::GetHidden, &TIniTestObj::SetHidden).stored(false);
    // ReadOnly has only a getter, so it is never written.
    b.property(u"ReadOnly", &TIniTestObj::GetReadOnly);
}

TEST_F(IniCtrlTest, StringListsOnEveryTarget) {
    for (TQOZIniTarget target : AllTargets) {
        for (bool encoded : {false, true}) {
            SCOPED_TRACE(std::string(TargetName(target)) + (encoded ? " encoded" : ""));
            Reset();
            TQOZIniCtrl ini(nullptr);
            Configure(ini, target);
            ini.SetEncoded(encoded);
            ini.SetCryptMode(icmTextKey);
            // These two entries are in the section before the list goes in; the names read back
            // afterwards show that WriteStrings replaces the whole section rather than adding to
            // it.
            ini.WriteString(u"List", u"Old", u"gone");
            ini.WriteString(u"List", u"Item7", u"gone");

            TStringList lines, back;
            lines.SetText(u"one\ntwo\nthree\nfour\nfive");
            ini.WriteStrings(u"List", u"Item", &lines);
            ini.ReadSection(u"List", &back);
            EXPECT_EQ(Lines(back), (std::vector<String>{u"Item0", u"Item1", u"Item2", u"Item3", u"Item4"}));
            // The stale line checks that ReadStrings clears the target list before filling it.
            back.Add(u"stale");
            ini.ReadStrings(u"List", u"Item", &back);
            EXPECT_EQ(Lines(back), Lines(lines));

            // An empty line is an entry: the list ends at the first missing one.
            lines.SetText(u"a\nb\n\nd");
            // Four lines now overwrite five: Item4 from the earlier write must be gone, or a fifth
            // line would be read.
            ini.WriteStrings(u"List", u"Item", &lines);
            ini.ReadStrings(u"List", u"Item", &back);
            EXPECT_EQ(Lines(back), (std::vector<String>{u"a", u"b", u"", u"d"}));

            // Count limits both sides.
            ini.WriteStringsExt(u"List", u"Item", 2, &lines);
            ini.ReadStrings(u"List", u"Item", &back);
            EXPECT_EQ(Lines(back), (std::vector<String>{u"a", u"b"}));
            lines.SetText(u"a\nb\nc");
            ini.WriteStrings(u"List", u"Item", &lines);
            // Three entries are stored, but the count of 1 stops the read after Item0.
            ini.ReadStringsExt(u"List", u"Item", 1, &back);
            EXPECT_EQ(Lines(back), (std::vector<String>{u"a"}));
            // A missing section gives an empty list, and UpdateCount 0 shows the update brackets
            // are closed even when nothing is read.
            ini.ReadStrings(u"Nothing", u"Item", &back);
            EXPECT_EQ(back.Count(), 0);
            EXPECT_EQ(back.UpdateCount(), 0);
        }
    }
}

TEST_F(IniCtrlTest, AlphaCounterAndMaxEntries) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itMemIniFile);
    // Without the alpha counter, identifiers are the plain decimal index.
    EXPECT_EQ(ini.GetCounterIdent(0), u"0");
    EXPECT_EQ(ini.GetCounterIdent(255), u"255");
    ini.SetMaxEntries(40);
    // MaxEntries is 40 before the alpha counter comes on; turning it on clamps the stored value to
    // 26, one entry per letter.
    ini.SetAlphaCounter(true);
    EXPECT_EQ(ini.MaxEntries(), 26);
    ini.SetMaxEntries(27);
    EXPECT_EQ(ini.MaxEntries(), 26);
    // A limit below 26 is kept as given.
    ini.SetMaxEntries(3);
    EXPECT_EQ(ini.MaxEntries(), 3);
    EXPECT_EQ(ini.GetCounterIdent(0), u"A");
    EXPECT_EQ(ini.GetCounterIdent(25), u"Z");

    TStringList lines, back;
    lines.SetText(u"x\ny\nz\nw");
    ini.WriteStrings(u"L", u"Item", &lines);
    ini.ReadSection(u"L", &back);
    // Four lines but a limit of 3: the fourth line, "w", is not written.
    EXPECT_EQ(Lines(back), (std::vector<String>{u"ItemA", u"ItemB", u"ItemC"}));
    ini.SetAlphaCounter(false);
    // With letters off again the 26 cap no longer applies, so 200 stands.
    ini.SetMaxEntries(200);
    EXPECT_EQ(ini.MaxEntries(), 200);
}

TEST_F(IniCtrlTest, ColorListsAreNeverEncoded) {
    for (TQOZIniTarget target : AllTargets) {
        SCOPED_TRACE(TargetName(target));
        Reset();
        TQOZIniCtrl ini(nullptr);
        Configure(ini, target);
        ini.SetEncoded(true);
        ini.SetCryptMode(icmTextKey);
        ini.SetEncoded(false);
        // clBlue goes in plainly through WriteString; reading it back later with encoding on shows
        // that color lists are read unencoded.
        ini.WriteString(u"Colors", u"clBlue", u"16711680");
        ini.SetEncoded(true);

        TStringList lines, back;
        // "Blue" has no "=" and "=7" has no name, so neither is written; "clLime=a=b" is split at
        // its first "=" and keeps "a=b" as its value.
        lines.SetText(u"clRed=255\nBlue\n=7\nclLime=a=b");
        ini.WriteColorList(u"Colors", &lines);
        back.Add(u"stale");
        ini.ReadColorList(u"Colors", &back);
        // clBlue is still there, so unlike WriteStrings the color list is added to the section
        // instead of replacing it.
        EXPECT_EQ(Lines(back), (std::vector<String>{u"clBlue=16711680", u"clRed=255", u"clLime=a=b"}));
    }
}

TEST_F(IniCtrlTest, ObjectsOnEveryTarget) {
    for (TQOZIniTarget target : AllTargets) {
        SCOPED_TRACE(TargetName(target));
        Reset();
        TQOZIniCtrl ini(nullptr);
        Configure(ini, target);
        ini.SetEncoded(true); // objects are never encoded

        TIniTestObj obj;
        obj.Width = 25;
        obj.Kind = ikThree;
        obj.Flag = true;
        obj.Kinds = {ikOne, ikThree};
        obj.Ratio = 0.75;
        obj.Caption = u"Hello";
        obj.Big = 1;
        obj.Hidden = 3;
        ini.WriteObject(u"Obj", &obj);

        TStringList names;
        ini.ReadSection(u"Obj", &names);
        EXPECT_EQ(Sorted(names), (std::vector<String>{u"Caption", u"Flag", u"Kind", u"Kinds", u"Ratio", u"Width"}));
        // Encoding off: a plain ReadString finding "Hello" proves WriteObject wrote its values
        // unencoded.
        ini.SetEncoded(false);
        EXPECT_EQ(ini.ReadString(u"Obj", u"Caption", u""), u"Hello");
        // The enum is stored as its ordinal, so ikThree reads as 2.
        EXPECT_EQ(ini.ReadInteger(u"Obj", u"Kind", 0), 2);

        TIniTestObj loaded;
        loaded.Hidden = 8;
        ini.ReadObject(u"Obj", &loaded);
        EXPECT_EQ(loaded.Width, 25);
        EXPECT_EQ(loaded.Kind, ikThree);
        EXPECT_TRUE(loaded.Flag);
        EXPECT_EQ(loaded.Kinds, (TIniTestKinds{ikOne, ikThree}));
        EXPECT_DOUBLE_EQ(loaded.Ratio, 0.75);
        EXPECT_EQ(loaded.Caption, u"Hello");
        // Big was 1 when written, but the Int64 property is skipped, so the loaded object keeps
        // its own 0.
        EXPECT_EQ(loaded.Big, 0);
        EXPECT_EQ(loaded.Hidden, 8);

        // Back to the defaults: the stored values go, so none of them comes back on loading.
        TIniTestObj plain;
        ini.WriteObject(u"Obj", &plain);
        ini.ReadSection(u"Obj", &names);
        EXPECT_EQ(names.Count(), 0) << UTF8Encode(names.Text());
        ini.ReadObject(u"Obj", &loaded);
        EXPECT_EQ(loaded.Width, 25); // nothing stored: the current value stays
        EXPECT_EQ(loaded.Caption, u"Hello");
    }
}

TEST_F(IniCtrlTest, ObjectsOnAnotherRegistryRoot) {
    TQOZIniCtrl ini(nullptr);
    Configure(ini, itRegistry);
    ini.SetRegRoot(rpLocalMachine);
    TIniTestObj obj, loaded;
    obj.Width = 33;
    ini.WriteObject(u"Obj", &obj);
    // RegValue gives the same text whether Width was stored as a string or a DWORD; the object's
    // section becomes a subkey of the registry path under the chosen root.
    EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, u"Software\\QOZTest\\Obj", u"Width"), u"33");
    ini.ReadObject(u"Obj", &loaded);
    EXPECT_EQ(loaded.Width, 33);
}

TEST_F(IniCtrlTest, MemIniFileOperations) {
    TQOZMemIniFile mem(Dir() + u"/none.ini");
    TStringStream src(u"[Main]\nA = 1 ; note\n; comment\nB=two\n[Other]\nC=3\n");
    mem.LoadFromStream(&src);
    EXPECT_EQ(mem.ReadString(u"Main", u"B", u""), u"two");

    struct Case {
        const Char* token;
        bool trim;
        const Char* a;
    } cases[] = {{u";", true, u"1"}, {u";", false, u"1 "}, {u"", true, u"1 ; note"}, {u"#", true, u"1 ; note"}};
    for (auto& c : cases) {
        TQOZMemIniFile m{String()};
        TStringStream s(u"[Main]\nA = 1 ; note\n[Sec ;x]\n");
        m.LoadFromStream(&s);
        // The platform trims values on loading; give the value its blanks back.
        m.WriteString(u"Main", u"A", u"1 ; note");
        m.Normalize(c.token, c.trim);
        EXPECT_EQ(m.ReadString(u"Main", u"A", u"?"), c.a) << UTF8Encode(c.token) << c.trim;
    }
    TQOZMemIniFile m{String()};
    TStringStream s(u"[Sec ;x]\nk=v\n");
    m.LoadFromStream(&s);
    m.Normalize(u";", true);
    TStringList sections;
    m.ReadSections(&sections);
    EXPECT_EQ(sections.Count(), 0); // cut at ";", "[Sec" is no header line any more

    // The lowercase "main" still finds "Main", so the section lookup ignores case.
    mem.RenameSection(u"main", u"Renamed");
    EXPECT_EQ(mem.ReadString(u"Renamed", u"B", u""), u"two");
    EXPECT_FALSE(mem.SectionExists(u"Main"));
    TStringList before, after;
    mem.GetStrings(&before);
    // Renaming a section that does not exist changes no line of the file.
    mem.RenameSection(u"Missing", u"X");
    mem.GetStrings(&after);
    EXPECT_EQ(Lines(before), Lines(after));
}

TEST(IniCtrlXml, ElementRoutinesAndFloats) {
    IXMLDocumentPtr doc = CreateXmlDocument(u"root");
    IXMLNodePtr e;
    EXPECT_FALSE(TryGetXmlElem(doc.get(), u"S", e));
    // With create false a missing element gives null and adds nothing to the document, as the
    // HasChildNodes check confirms.
    EXPECT_EQ(GetXmlElem(doc.get(), u"S", u"V", false), nullptr);
    EXPECT_FALSE(doc->DocumentElement()->HasChildNodes());
    IXMLNodePtr v = GetXmlElem(doc.get(), u"S", u"V", true);
    ASSERT_NE(v, nullptr);
    // A second call with create true returns the node made by the first, not a duplicate.
    EXPECT_EQ(GetXmlElem(doc.get(), u"S", u"V", true), v);
    EXPECT_TRUE(TryGetXmlElem(doc.get(), u"S", u"V", e));
    ASSERT_TRUE(TryGetXmlElem(doc.get(), u"S", e));
    // Erasing the section takes its child V with it.
    EraseXmlSection(e);
    EXPECT_FALSE(TryGetXmlElem(doc.get(), u"S", u"V", e));
    EXPECT_TRUE(doc->Options().Contains(doNodeAutoIndent));
    EXPECT_FALSE(doc->Options().Contains(doAttrNull));
    // An empty root name yields a document with no root element.
    EXPECT_EQ(CreateXmlDocument(u"")->DocumentElement(), nullptr);

    // FormatSettings is global, so the test saves it and restores it before the next check: the
    // XML float routines use "." and ignore the locale's "," separators, and XmlToFloat refuses a
    // comma even when the locale uses one.
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
    EXPECT_EQ(FloatToXml(1234.5), u"1234.5");
    EXPECT_EQ(XmlToFloat(u"1234.5"), 1234.5);
    EXPECT_THROW(XmlToFloat(u"1234,5"), EConvertError);
    FormatSettings = saved;
    // Large values come out in exponent form with a capital E.
    EXPECT_EQ(FloatToXml(1e20), u"1E20");

    TStringStream s(u"<?xml version=\"1.0\"?>\n<cfg>\n  <S>\n    <V>x</V>\n  </S>\n</cfg>\n");
    // The indentation of the loaded text does not stop the S/V lookup.
    IXMLDocumentPtr loaded = LoadXmlDocument(&s);
    ASSERT_TRUE(TryGetXmlElem(loaded.get(), u"S", u"V", e));
    EXPECT_EQ(e->Text(), u"x");
}

} // namespace
