/*
 * Exercises the runtime property table. TTiAll derives from TTiBase, a TComponent, and its
 * PUBLISHED block registers one property of each kind with getter, optional setter, default, type
 * name or stored condition, and it overrides the inherited Color default. The tests check four
 * things: the order and kinds in the property list, typed get and set, including dotted paths into
 * the nested bevel, the exception type for each misuse, and text conversion both ways through the
 * TColor identifiers registered below. A last test checks which values count as default and which
 * are stored.
 */
#include "vcl/Classes.h"

#include <gtest/gtest.h>

enum TTiAlign { taNone, taTop, taBottom, taClient };
REGISTER_ENUM(TTiAlign, taNone, taTop, taBottom, taClient)
enum TTiStyle { tsBold, tsItalic, tsUnderline };
REGISTER_ENUM(TTiStyle, tsBold, tsItalic, tsUnderline)
using TTiStyles = TSet<TTiStyle>;

namespace {

class TTiBevel : public TPersistent {
    DECLARE_CLASS(TTiBevel, TPersistent)
public:
    int Width() const { return FWidth; }
    void SetWidth(int V) { FWidth = V; }
    TTiAlign Mode() const { return FMode; }
    void SetMode(TTiAlign V) { FMode = V; }
    int FWidth = 1;
    TTiAlign FMode = taNone;
};
// The declared defaults equal the field initializers, so a freshly built bevel reports both
// properties at their defaults.
PUBLISHED(TTiBevel) {
    b.property(u"Width", &TTiBevel::Width, &TTiBevel::SetWidth).defaultValue(1);
    b.property(u"Mode", &TTiBevel::Mode, &TTiBevel::SetMode).defaultValue(taNone);
}

class TTiBase : public TComponent {
    DECLARE_CLASS(TTiBase, TComponent)
public:
    using TComponent::TComponent;
    TColor Color() const { return FColor; }
    void SetColor(TColor V) { FColor = V; }
    TColor FColor = 0;
};
// The type name TColor ties this property to the identifier converters that RegisterIntegerConsts
// registers under that same name in TextFormsRoundTrip.
PUBLISHED(TTiBase) { b.property(u"Color", &TTiBase::Color, &TTiBase::SetColor).typeName(u"TColor").defaultValue(0); }

class TTiAll : public TTiBase {
    DECLARE_CLASS(TTiAll, TTiBase)
public:
    // Starts Color at 0xFF, which is the default redeclared for this class, so a new TTiAll counts
    // as default for Color while TTiBase keeps 0.
    explicit TTiAll(TComponent* AOwner) : TTiBase(AOwner) { FColor = 0xFF; }
    // FBevel is allocated by its member initializer and released here, so each TTiAll owns exactly
    // one bevel.
    ~TTiAll() override { delete FBevel; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    Char Accel() const { return FAccel; }
    void SetAccel(Char V) { FAccel = V; }
    TTiAlign Align() const { return FAlign; }
    void SetAlign(TTiAlign V) { FAlign = V; }
    TTiStyles Styles() const { return FStyles; }
    void SetStyles(TTiStyles V) { FStyles = V; }
    double Ratio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    Currency Price() const { return FPrice; }
    void SetPrice(Currency V) { FPrice = V; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& V) { FCaption = V; }
    Int64 Big() const { return FBig; }
    void SetBig(Int64 V) { FBig = V; }
    Byte Small() const { return FSmall; }
    void SetSmall(Byte V) { FSmall = V; }
    TTiBevel* Bevel() const { return FBevel; }
    // Copies only the width into the bevel already held, so the Bevel pointer never changes and
    // GetObjectProp keeps returning o.FBevel.
    void SetBevel(TTiBevel* V) { FBevel->FWidth = V->FWidth; }
    TComponent* Link() const { return FLink; }
    void SetLink(TComponent* V) { FLink = V; }
    // Registered with a getter only, so reads give 42 and SetOrdProp on it raises EPropertyError.
    int ReadOnly() const { return 42; }
    // Stored condition for Caption: the value is written unless it is exactly "auto".
    bool IsCaptionStored() const { return FCaption != u"auto"; }
    TNotifyEvent OnClick;

    bool FVisible = true;
    Char FAccel = u'a';
    TTiAlign FAlign = taNone;
    TTiStyles FStyles;
    double FRatio = 0;
    Currency FPrice;
    String FCaption;
    Int64 FBig = 0;
    Byte FSmall = 0;
    TTiBevel* FBevel = new TTiBevel;
    TComponent* FLink = nullptr;
};
PUBLISHED(TTiAll) {
    b.property(u"Visible", &TTiAll::Visible, &TTiAll::SetVisible).defaultValue(true);
    // No defaultValue here, so IsDefaultPropertyValue reports Accel as non-default whatever it
    // holds.
    b.property(u"Accel", &TTiAll::Accel, &TTiAll::SetAccel);
    b.property(u"Align", &TTiAll::Align, &TTiAll::SetAlign).defaultValue(taNone);
    b.property(u"Styles", &TTiAll::Styles, &TTiAll::SetStyles).typeName(u"TTiStyles").defaultValue(TTiStyles{});
    b.property(u"Ratio", &TTiAll::Ratio, &TTiAll::SetRatio);
    b.property(u"Price", &TTiAll::Price, &TTiAll::SetPrice);
    b.property(u"Caption", &TTiAll::Caption, &TTiAll::SetCaption).stored(&TTiAll::IsCaptionStored);
    b.property(u"Big", &TTiAll::Big, &TTiAll::SetBig);
    b.property(u"Small", &TTiAll::Small, &TTiAll::SetSmall);
    b.property(u"Bevel", &TTiAll::Bevel, &TTiAll::SetBevel);
    b.property(u"Link", &TTiAll::Link, &TTiAll::SetLink);
    b.property(u"ReadOnly", &TTiAll::ReadOnly);
    b.property(u"OnClick", &TTiAll::OnClick);
    // Changes the default only in TTiAll's table. TTiBase's entry for Color still reports 0.
    b.redeclare(u"Color").defaultValue(0xFF);
}

// Only 0xFF has an identifier. Every other value returns false, and GetPropText then writes it as
// hex, so 16 comes back as "$00000010".
bool ColorToIdent(Integer v, String& s) {
    if (v != 0xFF) return false;
    s = u"clRed";
    return true;
}
// The reverse mapping: only "clRed" is recognised. Other text falls through to the numeric parse.
bool IdentToColor(const String& s, Integer& v) {
    if (s != u"clRed") return false;
    v = 0xFF;
    return true;
}

TEST(TypInfo, TableListsInheritedPropertiesFirstWithKindsAndTypeNames) {
    const TPropList& list = GetPropList(TTiAll::StaticClass());
    std::vector<std::u16string> names;
    for (auto& p : list) names.push_back(p.Name);
    // Inherited entries come first, Name and Tag from TComponent and then Color from TTiBase,
    // followed by TTiAll's own properties in registration order.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Name", u"Tag", u"Color", u"Visible", u"Accel", u"Align",
                                                   u"Styles", u"Ratio", u"Price", u"Caption", u"Big", u"Small",
                                                   u"Bevel", u"Link", u"ReadOnly", u"OnClick"}));
    struct Case {
        const char16_t* name;
        TTypeKind kind;
        const char16_t* type;
    } cases[] = {{u"Visible", tkEnumeration, u"Boolean"}, {u"Accel", tkWChar, u"Char"},
                 {u"Align", tkEnumeration, u"TTiAlign"}, {u"Styles", tkSet, u"TTiStyles"},
                 {u"Ratio", tkFloat, u"Double"},         {u"Price", tkFloat, u"Currency"},
                 {u"Caption", tkUString, u"string"},     {u"Big", tkInt64, u"Int64"},
                 {u"Bevel", tkClass, u"TTiBevel"},       {u"OnClick", tkMethod, u"TMethod"},
                 {u"Color", tkInteger, u"TColor"}};
    for (auto& c : cases) {
        PPropInfo p = GetPropInfo(TTiAll::StaticClass(), c.name);
        ASSERT_NE(p, nullptr) << UTF8Encode(c.name);
        EXPECT_EQ(p->Kind, c.kind) << UTF8Encode(c.name);
        EXPECT_EQ(p->TypeName, c.type);
    }
    // Name lookup ignores case: "align" and "Align" give the same PPropInfo pointer.
    EXPECT_EQ(GetPropInfo(TTiAll::StaticClass(), u"align"), GetPropInfo(TTiAll::StaticClass(), u"Align"));
    EXPECT_EQ(GetPropInfo(TTiAll::StaticClass(), u"Color")->Default, 0xFF) << "redeclared default";
    EXPECT_EQ(GetPropInfo(TTiBase::StaticClass(), u"Color")->Default, 0) << "the ancestor keeps its own";
    // A set property exposes the names of its element enumeration, in declaration order.
    EXPECT_EQ(GetPropInfo(TTiAll::StaticClass(), u"Styles")->EnumInfo->Names,
              (std::vector<String>{u"tsBold", u"tsItalic", u"tsUnderline"}));
}

TEST(TypInfo, GetAndSetEveryKindAndDottedPaths) {
    TTiAll o(nullptr);
    // For enumerations, SetOrdProp takes the ordinal. For the boolean Visible, 0 means false.
    SetOrdProp(&o, u"Align", taClient);
    EXPECT_EQ(o.FAlign, taClient);
    SetOrdProp(&o, u"Visible", 0);
    EXPECT_FALSE(o.FVisible);
    SetSetProp(&o, u"Styles", u"[tsBold, tsUnderline]");
    EXPECT_EQ(o.FStyles, (TTiStyles{tsBold, tsUnderline}));
    // Input may have spaces after the commas, but the output form with brackets has none.
    EXPECT_EQ(GetSetProp(&o, u"Styles", true), u"[tsBold,tsUnderline]");
    SetFloatProp(&o, u"Price", 12.3456);
    // Currency keeps the value times 10000, so 12.3456 becomes 123456.
    EXPECT_EQ(o.FPrice.Value, 123456);
    SetInt64Prop(&o, u"Big", Int64(1) << 40);
    EXPECT_EQ(GetInt64Prop(&o, u"Big"), Int64(1) << 40);
    SetStrProp(&o, u"Caption", u"Hi");
    EXPECT_EQ(GetStrProp(&o, u"Caption"), u"Hi");
    SetEnumProp(&o, u"Align", u"taTop");
    EXPECT_EQ(GetEnumProp(&o, u"Align"), u"taTop");
    EXPECT_EQ(GetObjectProp(&o, u"Bevel"), o.FBevel);
    // The dotted path first resolves Bevel to the nested object and then sets Width on that
    // object.
    SetOrdProp(&o, u"Bevel.Width", 5);
    EXPECT_EQ(o.FBevel->FWidth, 5);
    SetEnumProp(&o, u"Bevel.Mode", u"taBottom");
    EXPECT_EQ(o.FBevel->FMode, taBottom);
    TComponent other(nullptr);
    SetObjectProp(&o, u"Link", &other);
    EXPECT_EQ(o.FLink, &other);
    int clicks = 0;
    TNotifyEvent h = [&](TObject*) { ++clicks; };
    SetMethodProp(&o, u"OnClick", h.Method());
    o.OnClick(&o);
    EXPECT_EQ(clicks, 1);
    // The getter returns the same method pair that was set, so the two compare equal.
    EXPECT_TRUE(GetMethodProp(&o, u"OnClick") == h.Method());
    EXPECT_EQ(GetOrdProp(&o, u"ReadOnly"), 42);
}

TEST(TypInfo, ErrorsNameTheProblem) {
    TTiAll o(nullptr);
    TTiBevel notMine;
    EXPECT_THROW(GetOrdProp(&o, u"Missing"), EPropertyError);
    EXPECT_THROW(GetOrdProp(&o, u"Bevel.Missing"), EPropertyError);
    EXPECT_THROW(SetOrdProp(&o, u"ReadOnly", 1), EPropertyError);
    // Align is an enumeration, so the string accessor refuses it by kind. It does not convert the
    // value.
    EXPECT_THROW(GetStrProp(&o, u"Align"), EPropertyError);
    // Small is a Byte. 256 is out of range and raises a convert error rather than wrapping to 0.
    EXPECT_THROW(SetOrdProp(&o, u"Small", 256), EPropertyConvertError);
    EXPECT_THROW(SetEnumProp(&o, u"Align", u"taLeft"), EPropertyConvertError);
    EXPECT_THROW(SetSetProp(&o, u"Styles", u"[tsBold,tsStrike]"), EPropertyConvertError);
    // Link is typed TComponent, and a TTiBevel is not one, so the assignment is refused.
    EXPECT_THROW(SetObjectProp(&o, u"Link", &notMine), EPropertyConvertError);
    // A property record taken from TTiAll cannot be applied to an object of another class.
    EXPECT_THROW(GetOrdProp(&notMine, GetPropInfo(&o, u"Align")), EPropertyError) << "a property of another class";
    TEvent<int> wrongSignature = [](int) {};
    // A TEvent<int> method has a different signature from TNotifyEvent, so OnClick rejects it.
    EXPECT_THROW(SetMethodProp(&o, u"OnClick", wrongSignature.Method()), EPropertyConvertError);
}

TEST(TypInfo, TextFormsRoundTrip) {
    // Registers the converters for the type name that TTiBase gave to Color. Without this, "clRed"
    // would not parse.
    RegisterIntegerConsts(u"TColor", &IdentToColor, &ColorToIdent);
    TTiAll o(nullptr);
    o.SetName(u"Main");
    // Named and owned by o, so the text "Target" for Link can be resolved to this component and
    // written back by name.
    TComponent target(&o);
    target.SetName(u"Target");
    int hits = 0;
    // Makes "MainClick" a name that the OnClick text can refer to. The later direct call proves
    // the handler was really attached.
    o.RegisterMethod(u"MainClick", TNotifyEvent([&](TObject*) { ++hits; }));
    struct Case {
        const char16_t* prop;
        const char16_t* text;
        const char16_t* back; // what GetPropText gives (null: the same text)
    } cases[] = {
        {u"Color", u"clRed", nullptr},       {u"Color", u"$00123456", nullptr},
        {u"Color", u"$FF000005", nullptr},   {u"Color", u"16", u"$00000010"},
        {u"Visible", u"False", nullptr},     {u"Align", u"taBottom", nullptr},
        {u"Styles", u"[tsItalic]", nullptr}, {u"Styles", u"[]", nullptr},
        {u"Ratio", u"0.1", nullptr},         {u"Ratio", u"-1e+300", nullptr},
        {u"Price", u"-3.5", nullptr},        {u"Big", u"-9223372036854775808", nullptr},
        {u"Accel", u"Z", nullptr},           {u"Caption", u"a 'b'", nullptr},
        {u"Link", u"Target", nullptr},       {u"OnClick", u"MainClick", nullptr},
        {u"Bevel.Width", u"$10", u"16"},     {u"Tag", u"-7", nullptr},
    };
    // Each text is set and read back. Most return unchanged, but numeric forms are normalised:
    // Color "16" comes back as "$00000010", and Bevel.Width "$10" comes back as decimal "16".
    for (auto& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.prop) + " = " + UTF8Encode(c.text));
        SetPropText(&o, c.prop, c.text);
        EXPECT_EQ(GetPropText(&o, c.prop), c.back ? c.back : c.text);
    }
    o.OnClick(&o);
    EXPECT_EQ(hits, 1);
    // Each text must fail to convert: trailing junk, a non-number, a digit for an enumeration, an
    // unknown component, an unknown handler, and a value beyond the Int64 range.
    for (auto [prop, text] : {std::pair{u"Tag", u"1x"}, {u"Ratio", u"one"}, {u"Align", u"1"},
                              {u"Link", u"Nobody"}, {u"OnClick", u"NoSuchHandler"}, {u"Big", u"99999999999999999999"}})
        EXPECT_THROW(SetPropText(&o, prop, text), EPropertyConvertError) << UTF8Encode(text);
}

TEST(TypInfo, DefaultsAndStoredConditions) {
    TTiAll o(nullptr);
    auto isDefault = [&](const char16_t* n) { return IsDefaultPropertyValue(&o, GetPropInfo(&o, n)); };
    EXPECT_TRUE(isDefault(u"Color")) << "the redeclared default";
    EXPECT_TRUE(isDefault(u"Visible"));
    EXPECT_FALSE(isDefault(u"Accel")) << "no declared default: always written";
    EXPECT_TRUE(isDefault(u"Caption"));
    // Ratio and Caption declare no default, yet at 0 and empty they count as default, unlike
    // Accel.
    EXPECT_TRUE(isDefault(u"Ratio"));
    o.FVisible = false;
    o.FRatio = 0.5;
    EXPECT_FALSE(isDefault(u"Visible"));
    EXPECT_FALSE(isDefault(u"Ratio"));
    o.FCaption = u"auto";
    // The stored condition alone decides this: a Caption of "auto" is not written.
    EXPECT_FALSE(IsStoredProp(&o, GetPropInfo(&o, u"Caption")));
    o.FCaption = u"x";
    EXPECT_TRUE(IsStoredProp(&o, GetPropInfo(&o, u"Caption")));
    // Name is reported as not stored through the property list at all.
    EXPECT_FALSE(IsStoredProp(&o, GetPropInfo(&o, u"Name"))) << "names are written in the object header";
}

} // namespace
