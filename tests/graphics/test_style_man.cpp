// The style manager: resolving, merging and applying styles, the document's text form and
// streaming, and who is told when the styles change.
#include "graphics/QOZStyleMan.h"

#include "core/QOZIniCtrl.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// A styled settings object: a font sub-object, a linked component, a picture and plain values.
class TStyledThing : public TQOZObject {
    // Every OnChange call bumps Changes, so a test can check that one ApplyStyle produces exactly
    // one notification.
    DECLARE_CLASS(TStyledThing, TQOZObject)
public:
    explicit TStyledThing(TPersistent* AOwner = nullptr) : TQOZObject(AOwner) {
        // The glyph starts at width 0, so a 3 x 2 size can only come from an applied style.
        FGlyph->SetWidth(0);
        SetOnChange(TNotifyEvent([this](TObject*) { ++Changes; }));
    }
    ~TStyledThing() override {
        delete FFont;
        delete FGlyph;
    }
    TFont* Font() const { return FFont; }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    Double Ratio() const { return FRatio; }
    void SetRatio(Double Value) { FRatio = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; }
    TComponent* Link() const { return FLink; }
    void SetLink(TComponent* Value) { FLink = Value; }
    TBitmap* Glyph() const { return FGlyph; }
    void SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

    int Changes = 0;

private:
    TFont* FFont = new TFont();
    String FCaption;
    Integer FWidth = 0;
    Double FRatio = 0;
    bool FFlat = false;
    TComponent* FLink = nullptr;
    TBitmap* FGlyph = new TBitmap();
};
PUBLISHED(TStyledThing) {
    b.property(u"Font", &TStyledThing::Font, &TStyledThing::SetFont);
    b.property(u"Caption", &TStyledThing::Caption, &TStyledThing::SetCaption);
    b.property(u"Width", &TStyledThing::Width, &TStyledThing::SetWidth);
    b.property(u"Ratio", &TStyledThing::Ratio, &TStyledThing::SetRatio);
    b.property(u"Flat", &TStyledThing::Flat, &TStyledThing::SetFlat);
    b.property(u"Link", &TStyledThing::Link, &TStyledThing::SetLink);
    b.property(u"Glyph", &TStyledThing::Glyph, &TStyledThing::SetGlyph);
}

// TStyledThing, TStyledEdit and TStyledMemo form a three-level class chain for the tests that
// narrow a style to a component's class.
class TStyledEdit : public TStyledThing {
    DECLARE_CLASS(TStyledEdit, TStyledThing)
public:
    using TStyledThing::TStyledThing;
};
IMPLEMENT_CLASS(TStyledEdit)

class TStyledMemo : public TStyledEdit {
    DECLARE_CLASS(TStyledMemo, TStyledEdit)
public:
    using TStyledEdit::TStyledEdit;
};
IMPLEMENT_CLASS(TStyledMemo)

void LoadText(TQOZStyleManager& M, const String& Text) {
    // The text is encoded as UTF-8 and the stream rewound, so LoadFromStream reads it from the
    // first byte.
    TStringStream s(Text, TEncoding::UTF8());
    s.SetPosition(0);
    M.LoadFromStream(&s);
}

// The raw bytes of SaveToStream allow byte-exact comparison of two documents.
std::string SavedBytes(TQOZStyleManager& M) {
    TMemoryStream ms;
    M.SaveToStream(&ms);
    return std::string(static_cast<const char*>(ms.Memory()), std::size_t(ms.Size()));
}

} // namespace

TEST(StyleManager, CascadeMergesDefaultThenAncestorsThenStateStyle) {
    TQOZStyleManager m(nullptr);
    LoadText(m, u"[(Default)]\nWidth:Integer=1\nCaption:string=default\nRatio:Double=0.5\n\n"
                u"[A]\nWidth:Integer=2\nCaption:string=a\n\n"
                u"[A|A.hot]\nWidth:Integer=3\n\n"
                u"[A|B]\nCaption:string=b\n");

    // StyleNames leaves out the state section A|A.hot, while GetStyleNames below lists all four
    // sections.
    ASSERT_EQ(m.StyleNames()->Count(), 3);
    EXPECT_EQ((*m.StyleNames())[0], u"(Default)");
    EXPECT_EQ((*m.StyleNames())[1], u"A");
    EXPECT_EQ((*m.StyleNames())[2], u"A|B");

    struct Case {
        const char* what;
        String style, state;
        bool cascade;
        Integer width;
        String caption;
        Double ratio;
    } cases[] = {
        {"state style wins", u"A", u"A.hot", true, 3, u"a", 0.5},
        {"no state style", u"A", u"", true, 2, u"a", 0.5},
        {"child over parent", u"A|B", u"", true, 2, u"b", 0.5},
        {"no cascade: one section", u"A|A.hot", u"", false, 3, u"", 0},
        {"unknown style: only the root", u"Nope", u"", true, 1, u"default", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStyledThing t;
        m.ApplyStyle(&t, c.style, c.cascade, c.state);
        EXPECT_EQ(t.Width(), c.width);
        EXPECT_EQ(t.Caption(), c.caption);
        EXPECT_DOUBLE_EQ(t.Ratio(), c.ratio);
        EXPECT_EQ(t.Changes, 1); // one notification for the whole style
    }
    TStringList names;
    m.GetStyleNames(&names);
    // The scratch section used while applying is gone again.
    EXPECT_EQ(names.IndexOf(u"...Temp"), -1);
    EXPECT_EQ(names.Count(), 4);
}

TEST(StyleManager, AppliesOnlyKeysThatNameAPublishedPropertyOfTheRightType) {
    TQOZStyleManager m(nullptr);
    TComponent linked(nullptr);
    linked.SetName(u"Before");
    TBitmap pic;
    pic.SetSize(3, 2);
    TMemoryStream picBytes;
    pic.SaveToStream(&picBytes);
    // The glyph bytes are stored first so that their key and hex text can be read back and
    // appended to the reloaded document.
    m.WritePropValue(u"S", u"Glyph", u"TBitmap", &picBytes);

    struct Case {
        const char* what;
        String line;
        bool applies;
    } cases[] = {
        {"colour of the font", u"Font.Color:TColor=clRed", true},
        {"type name differs", u"Font.Color:Integer=255", false},
        {"type name compared without case", u"Font.Height:INTEGER=-20", true},
        {"path through a component", u"Link.Name:TComponentName=After", false},
        {"missing property", u"Nothing:Integer=1", false},
        {"missing sub-property", u"Font.Nothing:Integer=1", false},
        {"no type name part", u"Width=7", false},
        {"string property", u"Caption:string=Hello", true},
        {"boolean as integer", u"Flat:Boolean=1", true},
        {"set, type name left empty", u"Font.Style:=[fsBold,fsItalic]", true},
        {"style kind is never applied", u"_StyleKind:Integer=5", false},
    };
    String text = u"[S]\n";
    for (const Case& c : cases) text += c.line + u"\n";
    TStringList keep;
    m.GetProperties(u"S", &keep);
    ASSERT_EQ(keep.Count(), 1);
    String glyphLine = keep[0] + u"=";
    String hex;
    m.ReadPropValue(u"S", u"Glyph", u"TBitmap", hex);
    // Loading replaces the whole document, so the glyph line written above has to be part of the
    // new text.
    LoadText(m, text + glyphLine + hex + u"\n");

    TStyledThing t;
    t.SetLink(&linked);
    m.ApplyStyle(&t, u"S", false, u"");
    EXPECT_EQ(t.Font()->Color(), clRed);
    EXPECT_EQ(t.Font()->Height(), -20);
    // A path through a linked component is not followed, so the link keeps its name.
    EXPECT_EQ(linked.Name(), u"Before");
    // A key without a ":type" part is ignored, so Width stays 0.
    EXPECT_EQ(t.Width(), 0);
    EXPECT_EQ(t.Caption(), u"Hello");
    EXPECT_TRUE(t.Flat());
    EXPECT_EQ(t.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(t.Glyph()->Width(), 3);
    EXPECT_EQ(t.Glyph()->Height(), 2);
}

TEST(StyleManager, NarrowsAStyleToTheComponentsClass) {
    const String classSections = u"[Btn]\nWidth:Integer=10\n[Btn.TStyledThing]\nWidth:Integer=11\n"
                                 u"[Btn.TStyledEdit]\nWidth:Integer=12\n";
    enum Kind { Thing, Edit, Memo };
    struct Case {
        const char* what;
        String doc;
        Kind kind;
        String style;
        Integer width;
    } cases[] = {
        {"empty name: a section equal to the class never matches",
         u"[TStyledEdit]\nWidth:Integer=1\n[.TStyledEdit]\nWidth:Integer=2\n", Edit, u"", 2},
        {"own class", classSections, Edit, u"Btn", 12},
        {"base class", classSections, Thing, u"Btn", 11},
        {"an ancestor's section when the own is missing",
         u"[Btn]\nWidth:Integer=10\n[Btn.TStyledEdit]\nWidth:Integer=12\n", Memo, u"Btn", 12},
        {"no class section: the style itself",
         u"[Btn]\nWidth:Integer=10\n[Btn.Other]\nWidth:Integer=13\n", Thing, u"Btn", 10},
        {"unknown name ending a class section", u"[XTStyledThing]\nWidth:Integer=30\n", Thing, u"Thing", 30},
        {"found through an ancestor class", u"[XTStyledThing]\nWidth:Integer=30\n", Edit, u"Thing", 30},
        {"nothing found", u"[XTStyledThing]\nWidth:Integer=30\n", Thing, u"Nope", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQOZStyleManager m(nullptr);
        LoadText(m, c.doc);
        // The objects are owned through unique_ptr<TStyledThing>; the base destructor is virtual,
        // so the derived object is deleted correctly.
        std::unique_ptr<TStyledThing> t(c.kind == Memo ? new TStyledMemo() : c.kind == Edit ? new TStyledEdit() : new TStyledThing());
        m.ApplyStyle(t.get(), c.style, true, u"");
        EXPECT_EQ(t->Width(), c.width);
    }
}

TEST(StyleManager, ValuesRoundTripThroughTheirTextForms) {
    TQOZStyleManager m(nullptr);
    m.WritePropValue(u"S", u"Font.Color", u"TColor", Integer(clRed));
    m.WritePropValue(u"S", u"Back", u"TColor", Integer(0x00123456));
    m.WritePropValue(u"S", u"Width", u"Integer", Integer(-42));
    m.WritePropValue(u"S", u"Ratio", u"Double", Extended(2.25));
    m.WritePropValue(u"S", u"Caption", u"string", String(u"x=y"));
    TMemoryStream bytes;
    const Byte raw[] = {0x00, 0xAB, 0x7F};
    bytes.WriteBuffer(raw, 3);
    m.WritePropValue(u"S", u"Data", u"TBitmap", &bytes);

    String s;
    m.ReadPropValue(u"S", u"Font.Color", u"TColor", s);
    // A colour with a standard name is written as that name, any other as "$" and 8 hex digits,
    // and stream bytes as uppercase hex pairs.
    EXPECT_EQ(s, u"clRed");
    m.ReadPropValue(u"S", u"Back", u"TColor", s);
    EXPECT_EQ(s, u"$00123456");
    m.ReadPropValue(u"S", u"Data", u"TBitmap", s);
    EXPECT_EQ(s, u"00AB7F");

    Integer i = 0;
    m.ReadPropValue(u"S", u"Font.Color", u"TColor", i);
    EXPECT_EQ(i, Integer(clRed));
    m.ReadPropValue(u"S", u"Width", u"Integer", i);
    EXPECT_EQ(i, -42);
    m.ReadPropValue(u"S", u"Missing", u"Integer", i);
    // A missing key yields 0, overwriting the -42 left in i by the previous read.
    EXPECT_EQ(i, 0);
    Extended f = 0;
    m.ReadPropValue(u"S", u"Ratio", u"Double", f);
    EXPECT_DOUBLE_EQ(double(f), 2.25);
    m.ReadPropValue(u"S", u"Caption", u"string", s);
    // The value is everything after the first "=", so an "=" inside it survives the round trip.
    EXPECT_EQ(s, u"x=y");
    TMemoryStream back;
    m.ReadPropValue(u"S", u"Data", u"TBitmap", &back);
    ASSERT_EQ(back.Size(), 3);
    EXPECT_EQ(std::memcmp(back.Memory(), raw, 3), 0);

    EXPECT_TRUE(m.PropValueExists(u"S", u"Width", u"Integer"));
    m.EraseProperty(u"S", u"Width", u"Integer");
    EXPECT_FALSE(m.PropValueExists(u"S", u"Width", u"Integer"));
}

TEST(StyleManager, DocumentTextIsAnsiWithCrLf) {
    TQOZStyleManager m(nullptr);
    m.WritePropValue(u"(Default)", u"Caption", u"string", String(u"caf\u00e9"));
    m.WritePropValue(u"A", u"Width", u"Integer", Integer(1));
    // The saved form is ANSI, with é as the single byte 0xE9, CRLF line ends and a blank line
    // after each section.
    EXPECT_EQ(SavedBytes(m), "[(Default)]\r\nCaption:string=caf\xe9\r\n\r\n[A]\r\nWidth:Integer=1\r\n\r\n");

    // What was saved reads back the same; an ANSI file has no byte-order mark.
    TQOZStyleManager copy(nullptr);
    TMemoryStream ms;
    m.SaveToStream(&ms);
    ms.SetPosition(0);
    copy.LoadFromStream(&ms);
    EXPECT_EQ(SavedBytes(copy), SavedBytes(m));
}

TEST(StyleManager, MalformedTextIsReadWithoutHarm) {
    TQOZStyleManager m(nullptr);
    // Lines before a section, comments, a line without "=", an unclosed bracket, an empty key,
    // a repeated section name in another case, and hexadecimal text that ends in garbage.
    LoadText(m, u"\xFEFFstray=1\n; note\n[A]\n  Width:Integer = 4  \nloose line\n[broken\n=nokey\n"
                u"[a]\nCaption:string=second\n[]\n[\n]\n");
    TStringList names;
    m.GetStyleNames(&names);
    // The BOM and the line before any section are dropped, "[broken" starts no section, "[a]"
    // merges into A, and "[]" makes a section with an empty name.
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[0], u"A");
    EXPECT_EQ(names[1], u"");
    TStringList props;
    m.GetProperties(u"A", &props);
    // Spaces around the key are trimmed.
    EXPECT_EQ(props.IndexOf(u"Width:Integer"), 0);

    TStyledThing t;
    EXPECT_NO_THROW(m.ApplyStyle(&t, u"A", true, u""));
    EXPECT_EQ(t.Width(), 4);
    EXPECT_EQ(t.Caption(), u"second");

    // Values that cannot be converted reach the caller as errors; the scratch section is gone
    // and the object is not left in an update.
    m.WritePropValue(u"Bad", u"Font.Color", u"TColor", String(u"notAColour"));
    m.WritePropValue(u"Bad2", u"Glyph", u"TBitmap", String(u"0A0BZZ"));
    // Conversion errors reach the caller, and afterwards neither the scratch section nor an open
    // update is left behind.
    EXPECT_THROW(m.ApplyStyle(&t, u"Bad", true, u""), Exception);
    EXPECT_THROW(m.ApplyStyle(&t, u"Bad2", true, u""), Exception);
    EXPECT_FALSE(m.Styles()->SectionExists(u"...Temp"));
    EXPECT_FALSE(t.IsUpdating());
}

TEST(StyleManager, StylePropertyStreamsWithTheComponent) {
    TQOZStyleManager src(nullptr);
    src.SetName(u"Styles");
    TMemoryStream empty;
    WriteComponent(&empty, &src);
    LoadText(src, u"[(Default)]\nWidth:Integer=1\n[A]\nCaption:string=a\n[A|A.pressed]\nWidth:Integer=3\n");
    TMemoryStream ms;
    WriteComponent(&ms, &src);
    // An empty document writes no property, so the stream grows only once styles exist.
    EXPECT_GT(ms.Size(), empty.Size()); // an empty document is not written at all

    TQOZStyleManager dst(nullptr);
    int broadcasts = 0;
    dst.SetOnChange(TNotifyEvent([&](TObject*) { ++broadcasts; }));
    ms.SetPosition(0);
    ReadComponent(&ms, &dst);
    EXPECT_EQ(broadcasts, 1); // loading broadcasts once, from Loaded
    EXPECT_EQ(SavedBytes(dst), SavedBytes(src));
    EXPECT_EQ(dst.StyleNames()->Count(), 2);
}

TEST(StyleManager, TellsItsLinksWhenStylesChange) {
    TQOZStyleManager m(nullptr);
    TQOZChangeLink link;
    int linkCalls = 0, ownCalls = 0;
    std::vector<int> namesSeen;
    link.SetOnChange(TNotifyEvent([&](TObject* Sender) {
        EXPECT_EQ(Sender, &m);
        ++linkCalls;
        namesSeen.push_back(m.StyleNames()->Count());
    }));
    m.SetOnChange(TNotifyEvent([&](TObject*) { ++ownCalls; }));
    m.RegisterChanges(&link);

    m.BeginUpdate();
    m.WritePropValue(u"A", u"Width", u"Integer", Integer(1));
    m.WritePropValue(u"B", u"Width", u"Integer", Integer(2));
    m.WritePropValue(u"C", u"Width", u"Integer", Integer(3));
    m.EndUpdate();
    // Both the link and OnChange get four calls, and each sees the name count from before that
    // call's rebuild: 0, 1, 2, then 3.
    EXPECT_EQ(linkCalls, 4);
    EXPECT_EQ(ownCalls, 4);
    EXPECT_EQ(namesSeen, (std::vector<int>{0, 1, 2, 3})); // told before the name list is rebuilt

    m.RenameStyle(u"A", u"N");
    m.EraseStyle(u"B");
    m.EraseProperty(u"C", u"Width", u"Integer");
    m.Clear();
    // Rename, erase, property removal and Clear do not notify the link.
    EXPECT_EQ(linkCalls, 4);

    TQOZStyleManager other(nullptr);
    LoadText(other, u"[X]\nWidth:Integer=1\n");
    other.AssignTo(&m);
    // AssignTo adds two more notifications and leaves only the source's style.
    EXPECT_EQ(linkCalls, 6);
    EXPECT_EQ(m.StyleNames()->Count(), 1);
    TStyledThing notManager;
    // AssignTo into anything other than a style manager throws EConvertError.
    EXPECT_THROW(m.AssignTo(&notManager), EConvertError);
    m.UnRegisterChanges(&link);
}

TEST(StyleManager, NamesRenamingAndErasing) {
    EXPECT_FALSE(TQOZStyleManager::IsValidStyleName(u""));
    EXPECT_FALSE(TQOZStyleManager::IsValidStyleName(u"."));
    EXPECT_FALSE(TQOZStyleManager::IsValidStyleName(u"A|B"));
    EXPECT_TRUE(TQOZStyleManager::IsValidStyleName(u"A.B"));
    EXPECT_TRUE(TQOZStyleManager::IsStateStyle(u"A|A.HOT"));
    EXPECT_TRUE(TQOZStyleManager::IsStateStyle(u"x.wrongdata"));
    EXPECT_FALSE(TQOZStyleManager::IsStateStyle(u"hot"));

    TQOZStyleManager m(nullptr);
    LoadText(m, u"[(Default)]\nW:Integer=0\n[A]\nW:Integer=1\n[A|A.hot]\nW:Integer=2\n[A2]\nW:Integer=3\n"
                u"[B]\nW:Integer=4\n[a3]\nW:Integer=5\n");
    m.RenameStyle(u"A", u"N");
    TStringList names;
    m.GetStyleNames(&names);
    // Renaming affects A and the sections that begin with it, such as A|A.hot and A2, but not a3,
    // whose case differs; erasing N then removes all three.
    EXPECT_EQ(names.CommaText(), u"(Default),N,N|A.hot,N2,B,a3");
    m.RenameStyle(u"(", u"X"); // the root keeps its name
    m.EraseStyle(u"N");
    m.GetStyleNames(&names);
    EXPECT_EQ(names.CommaText(), u"(Default),B,a3");
}

TEST(StyleManager, SavesAndLoadsFiles) {
    auto dir = std::filesystem::temp_directory_path() / "qoz_style_man";
    std::filesystem::create_directories(dir);
    String file = UTF8Decode((dir / "styles.ini").string());
    TQOZStyleManager m(nullptr);
    m.WritePropValue(u"A", u"Width", u"Integer", Integer(9));
    m.SaveToFile(file);
    TQOZStyleManager back(nullptr);
    back.LoadFromFile(file);
    EXPECT_EQ(SavedBytes(back), SavedBytes(m));
    // Loading a file that does not exist throws.
    EXPECT_THROW(back.LoadFromFile(file + u".missing"), Exception);
    std::filesystem::remove_all(dir);
}

TEST(StyleManager, BatchesAControlsRepaintAroundEveryApply) {
    // The variables are static so that captureless lambdas, which convert to plain function
    // pointers, can reach them.
    static int depth = 0, begins = 0;
    depth = begins = 0;
    QOZStyleControlBeginUpdate = [](TPersistent*) { ++depth, ++begins; };
    QOZStyleControlEndUpdate = [](TPersistent*) { --depth; };
    TQOZStyleManager m(nullptr);
    LoadText(m, u"[A]\nWidth:Integer=2\n[Bad]\nFont.Color:TColor=notAColour\n");
    TStyledThing t;
    m.ApplyStyle(&t, u"A", true, u"");
    EXPECT_THROW(m.ApplyStyle(&t, u"Bad", true, u""), Exception);
    // The hooks are cleared before the checks so that no later test runs them.
    QOZStyleControlBeginUpdate = nullptr;
    QOZStyleControlEndUpdate = nullptr;
    // Begin and End run around both applies, including the one that throws, so depth ends at 0 and
    // even the failed apply sends one notification.
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(t.Changes, 2);
}
