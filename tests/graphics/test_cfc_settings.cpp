// The setting objects of face controllers: the three small setting classes, the named list with
// its naming rules, copying, and its component streaming.
#include "graphics/QOZBevel.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZCFCSettings.h"
#include "graphics/QOZFillObject.h"
#include "graphics/QOZGradient.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Derives from a setting class without being one.
class TDerivedColor : public TQOZColorObject {
    // The class macro gives TDerivedColor its own class identity, which lets CreateCFCObject below
    // tell it apart from TQOZColorObject and return nullptr for it.
    DECLARE_CLASS(TDerivedColor, TQOZColorObject)
public:
    using TQOZColorObject::TQOZColorObject;
};
IMPLEMENT_CLASS(TDerivedColor)

} // namespace

// Checks the three small setting classes together: defaults and summary text, then that OnChange
// fires only when a setter really changes a value, then Assign.
TEST(CFCSettingClasses, DefaultsSummariesAndChanges) {
    TQOZColorObject c(nullptr);
    TQOZCtlSettings s(nullptr);
    TQOZStyleObject st(nullptr);
    // Defaults are colour clBtnFace, Transparent false and CtlXP true. The summary lists the
    // values in brackets, and an empty style name gives "()".
    EXPECT_EQ(c.Color(), clBtnFace);
    EXPECT_EQ(c.GetSetStr(), u"(clBtnFace)");
    EXPECT_FALSE(s.Transparent());
    EXPECT_TRUE(s.CtlXP());
    EXPECT_FALSE(s.GetBoolean(7));
    EXPECT_EQ(s.GetSetStr(), u"(Transp.: False, CtlXP: True)");
    EXPECT_EQ(st.GetSetStr(), u"()");

    // One counter is shared by all three objects, so each expected total is the sum over them.
    int changes = 0;
    TNotifyEvent count([&](TObject*) { ++changes; });
    c.SetOnChange(count);
    s.SetOnChange(count);
    st.SetOnChange(count);
    // Each call here writes the value the object already holds, including SetBoolean(5, true),
    // which the test expects to change nothing, so no event fires.
    c.SetColor(clBtnFace);
    s.SetCtlXP(true);
    s.SetBoolean(5, true);
    st.SetStyleName(u"");
    EXPECT_EQ(changes, 0);
    // One real change per object gives three events in total.
    c.SetColor(TColor(0x123456));
    s.SetTransparent(true);
    st.SetStyleName(u"Hot");
    EXPECT_EQ(changes, 3);
    // A colour with no name shows as a dollar-prefixed eight-digit hex value, while clBtnFace
    // showed by its name.
    EXPECT_EQ(c.GetSetStr(), u"($00123456)");
    EXPECT_EQ(s.GetSetStr(), u"(Transp.: True, CtlXP: True)");
    EXPECT_EQ(st.GetSetStr(), u"(Hot)");

    TQOZStyleObject st2(nullptr);
    st2.SetOnChange(count);
    // Assign copies the style name and raises st2's own OnChange, taking the count from 3 to 4.
    st2.Assign(&st);
    EXPECT_EQ(st2.StyleName(), u"Hot");
    EXPECT_EQ(changes, 4);
    // Assigning from a different setting class is refused with EConvertError.
    EXPECT_THROW(st2.Assign(&c), EConvertError);
}

// Add(kind) returns the new index and names the object after its class plus a number, so the third
// bevel becomes TQOZBevel2.
TEST(CFCSettingObjects, AddingNamesAndKinds) {
    TQOZCFCSettingObjects l(nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.Add(cfcBevel), i);
    EXPECT_EQ(l.Names(0), u"TQOZBevel0");
    EXPECT_EQ(l.Names(2), u"TQOZBevel2");
    // An unknown kind and a null object are both refused with -1 and leave the count at 3.
    EXPECT_EQ(l.Add(cfcUnknown), -1);
    EXPECT_EQ(l.Add(nullptr, u"x"), -1);
    EXPECT_EQ(l.Count(), 3);

    // A given name is used as it is, even twice.
    EXPECT_EQ(l.Add(new TQOZColorObject(nullptr), u"Back"), 3);
    EXPECT_EQ(l.Add(new TQOZColorObject(nullptr), u"Back"), 4);
    // Name lookup ignores case and returns the first of two equal names, so "BACK" finds index 3,
    // not 4.
    EXPECT_EQ(l.IndexOf(u"BACK"), 3);

    // Every known kind must create an object whose class is exactly the one QOZCFCGetSettingsClass
    // gives for it.
    for (TQOZCFCSettingObjectKind k : {cfcFont, cfcFont3D, cfcFontFX, cfcFillObject, cfcBitmapEffect, cfcBevel,
                                       cfcColor, cfcCtlSettings, cfcStyle}) {
        const Integer i = l.Add(k);
        ASSERT_GE(i, 0);
        EXPECT_EQ(l.Items(i)->ClassType(), QOZCFCGetSettingsClass(k));
    }
    EXPECT_EQ(QOZCFCGetSettingsClass(cfcUnknown), nullptr);
}

// SetObjName keeps names unique by appending a 0 while the name clashes, comparing without regard
// to case. SetNames writes the name unchecked.
TEST(CFCSettingObjects, RenamingKeepsNamesUnique) {
    TQOZCFCSettingObjects l(nullptr);
    l.Add(new TQOZColorObject(nullptr), u"First");
    l.Add(new TQOZColorObject(nullptr), u"Second");
    // "SECOND" matches "Second" at index 1 when case is ignored, so item 0 becomes SECOND0.
    l.SetObjName(0, u"SECOND");
    EXPECT_EQ(l.Names(0), u"SECOND0");
    l.SetNames(1, u"Fresh");
    EXPECT_EQ(l.Names(1), u"Fresh");
    l.SetObjName(1, u"Fresh");
    EXPECT_EQ(l.Names(1), u"Fresh0"); // its own name counts as taken
    l.SetObjName(1, u"second0");
    EXPECT_EQ(l.Names(1), u"second00"); // SECOND0 is taken, whatever the case
}

// Covers removing, looking up by object and by class, and building setting objects from a class.
TEST(CFCSettingObjects, RemoveFindAndCreate) {
    TQOZCFCSettingObjects l(nullptr);
    l.Add(cfcBevel);
    l.Add(cfcFontFX);
    TQOZColorObject stranger(nullptr);
    // An object that is not in the list gives -1 from Remove and leaves both entries in place,
    // while NameOfObject throws instead.
    EXPECT_EQ(l.Remove(&stranger), -1);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_THROW(l.NameOfObject(&stranger), EStringListError);
    // The number is counted per class, not by list position: the first effect caption is
    // TQOZFxCaption0 although it sits at index 1.
    EXPECT_EQ(l.NameOfObject(l.Items(1)), u"TQOZFxCaption0");

    // With the flag false a subclass matches, so the effect caption counts as a 3D caption; with
    // it true only the exact class does. The last argument is the start index: 1 skips the bevel
    // at 0, and 5 lies past the end.
    EXPECT_EQ(l.FindInstanceOf(TQOZ3DCaption::StaticClass(), false, 0), 1);
    EXPECT_EQ(l.FindInstanceOf(TQOZ3DCaption::StaticClass(), true, 0), -1);
    EXPECT_EQ(l.FindInstanceOf(TQOZBevel::StaticClass(), true, 1), -1);
    EXPECT_EQ(l.FindInstanceOf(TQOZBevel::StaticClass(), true, 5), -1);

    // Remove returns the index the object held.
    EXPECT_EQ(l.Remove(l.Items(0)), 0);
    EXPECT_EQ(l.Count(), 1);

    // CreateCFCObject builds only the exact setting classes: a subclass and the gradient give
    // nullptr, and a font gives a new TFont that the caller owns.
    EXPECT_EQ(TQOZCFCSettingObjects::CreateCFCObject(TDerivedColor::StaticClass()), nullptr);
    EXPECT_EQ(TQOZCFCSettingObjects::CreateCFCObject(TQOZGradient::StaticClass()), nullptr);
    std::unique_ptr<TPersistent> font(TQOZCFCSettingObjects::CreateCFCObject(TFont::StaticClass()));
    EXPECT_NE(dynamic_cast<TFont*>(font.get()), nullptr);
}

// Assign replaces the target's entries with copies of the source's setting objects. It drops the
// colour entry dst held and the gradient src held.
TEST(CFCSettingObjects, AssignCopiesSettingObjectsOnly) {
    TQOZCFCSettingObjects src(nullptr);
    src.Add(cfcBevel);
    static_cast<TQOZBevel*>(src.Items(0))->SetMode(bmEdge);
    src.Add(new TQOZGradient(nullptr), u"NotASetting");
    src.Add(new TQOZStyleObject(nullptr), u"Style");
    static_cast<TQOZStyleObject*>(src.Items(2))->SetStyleName(u"Hot");

    TQOZCFCSettingObjects dst(nullptr);
    dst.Add(cfcColor);
    dst.Assign(&src);
    ASSERT_EQ(dst.Count(), 2);
    EXPECT_EQ(dst.Names(0), u"TQOZBevel0");
    // The copies are new objects that carry the source's values and names.
    EXPECT_NE(dst.Items(0), src.Items(0));
    EXPECT_EQ(static_cast<TQOZBevel*>(dst.Items(0))->Mode(), bmEdge);
    EXPECT_EQ(dst.Names(1), u"Style");
    EXPECT_EQ(static_cast<TQOZStyleObject*>(dst.Items(1))->StyleName(), u"Hot");
}

// Round trip of a list through a file and a stream, including entries that are skipped or left at
// their defaults.
TEST(CFCSettingObjects, StreamsAsAComponentStream) {
    TQOZCFCSettingObjects empty(nullptr);
    TMemoryStream e;
    empty.SaveToStream(&e);
    // An empty list writes no Settings property at all into its text form.
    EXPECT_EQ(UTF8Encode(ComponentToText(&empty)).find("Settings"), std::string::npos);

    TQOZCFCSettingObjects src(nullptr);
    // Add returns the index, which Items turns back into the new object so its values can be set.
    auto* bevel = static_cast<TQOZBevel*>(src.Items(src.Add(cfcBevel)));
    bevel->SetBevelStyleOuter(QOZGraph::bvRaised);
    bevel->SetBevelWidthOuter(3);
    auto* fill = static_cast<TQOZFillObject*>(src.Items(src.Add(cfcFillObject)));
    fill->SetFillStyle(sfBrush);
    fill->Brush()->SetColor(clRed);
    src.Add(new TQOZGradient(nullptr), u"Skipped");
    auto* font = static_cast<TFont*>(src.Items(src.Add(cfcFont)));
    font->SetSize(17);
    // Such an entry is still written and read back under its given name, as dst.Names(3) shows.
    src.Add(new TQOZColorObject(nullptr), u"Plain"); // every property at its default
    auto* ctl = static_cast<TQOZCtlSettings*>(src.Items(src.Add(cfcCtlSettings)));
    // CtlXP false differs from its default of true, so it has to survive the trip.
    ctl->SetCtlXP(false);

    // The file lives in the temporary directory and is removed once read back.
    const auto path = std::filesystem::temp_directory_path() / "qoz_cfc_settings.bin";
    src.SaveToFile(UTF8Decode(path.string()));
    TQOZCFCSettingObjects dst(nullptr);
    dst.LoadFromFile(UTF8Decode(path.string()));
    std::filesystem::remove(path);

    ASSERT_EQ(dst.Count(), 5); // the gradient is no setting class: left out
    EXPECT_EQ(dst.Names(0), u"TQOZBevel0");
    auto* b = dynamic_cast<TQOZBevel*>(dst.Items(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->StyleOuter(), QOZGraph::bvRaised);
    EXPECT_EQ(b->WidthOuter(), 3);
    auto* f = dynamic_cast<TQOZFillObject*>(dst.Items(1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Style(), sfBrush);
    EXPECT_EQ(f->Brush()->Color(), clRed);
    EXPECT_EQ(dst.Names(2), u"TFont0");
    EXPECT_EQ(static_cast<TFont*>(dst.Items(2))->Size(), 17);
    EXPECT_EQ(dst.Names(3), u"Plain");
    EXPECT_EQ(static_cast<TQOZColorObject*>(dst.Items(3))->Color(), clBtnFace);
    EXPECT_FALSE(static_cast<TQOZCtlSettings*>(dst.Items(4))->CtlXP());

    // Reading appends to what is there, and a truncated stream fails cleanly.
    TMemoryStream ms;
    src.SaveToStream(&ms);
    TMemoryStream cut;
    // Dropping the last 6 bytes leaves the data incomplete, and loading must raise EReadError.
    cut.WriteBuffer(ms.Memory(), ms.Size() - 6);
    cut.SetPosition(0);
    TQOZCFCSettingObjects broken(nullptr);
    EXPECT_THROW(broken.LoadFromStream(&cut), EReadError);
}

namespace {

// The bytes of a list with a bevel in edge mode named "Frame" and an unknown class in front of it:
// the signature, the list component, its "Settings" property (a list of entries, each a list of
// class name and entry name, then a list of properties), the end of properties and children.
std::string SettingsFixture(bool WithUnknown) {
    // Each text is written as one length byte followed by its characters, so this helper only
    // suits short texts.
    auto pstr = [](const std::string& t) { return std::string(1, char(t.size())) + t; };
    auto str = [&](const std::string& t) { return std::string(1, char(6)) + pstr(t); }; // vaString
    auto ident = [&](const std::string& t) { return std::string(1, char(7)) + pstr(t); }; // vaIdent
    const std::string L(1, char(1)), E(1, char(0)); // vaList, vaNull
    // The header holds the signature, the class name and an empty component name. It is followed
    // by the property name Settings and the list marker that opens its entries.
    std::string b = "TPF0" + pstr("TQOZCFCSettingObjects") + pstr("") + pstr("Settings") + L;
    if (WithUnknown)
        b += L + str("TUnknownSetting") + str("Odd") + E + L + pstr("Width") + std::string("\x02\x05", 2) + E;
    // The bevel entry stores only Mode, which is what the saved bytes must match later.
    b += L + str("TQOZBevel") + str("Frame") + E + L + pstr("Mode") + ident("bmEdge") + E;
    // Three null markers close the Settings list, the component's properties and its children, in
    // that order.
    b += E + E + E;
    return b;
}

} // namespace

// Loading the fixture keeps only the bevel, under its stored name Frame and with Mode bmEdge.
TEST(CFCSettingObjects, ReadsTheStreamLayoutAndSkipsUnknownClasses) {
    const std::string bytes = SettingsFixture(true);
    TBytesStream in(TBytes(bytes.begin(), bytes.end()));
    TQOZCFCSettingObjects l(nullptr);
    l.LoadFromStream(&in);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Names(0), u"Frame");
    auto* b = dynamic_cast<TQOZBevel*>(l.Items(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Mode(), bmEdge);

    // Written back, the known entry has the same layout.
    TMemoryStream out;
    l.SaveToStream(&out);
    std::string written(static_cast<const char*>(out.Memory()), std::size_t(out.Size()));
    const std::string expect = SettingsFixture(false);
    // Byte-for-byte equality pins the whole layout: signature, header, entry order and the single
    // Mode property.
    EXPECT_EQ(written, expect);
}
