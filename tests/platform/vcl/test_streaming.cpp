/*
 * Tests component streaming end to end. A sample form from BuildSample is written to binary and to
 * text, read back into fresh forms and checked field by field by ExpectSample. The converters
 * between binary, text and resource records are expected to agree byte for byte. Other cases feed
 * hand-written, malformed, truncated and corrupted input and expect EReadError or EParserError,
 * often with exact messages. Further tests cover leaving out default values, OnError recovery,
 * inherited forms loaded from registered resources, and references to another root that resolve
 * once that root loads.
 */
#include "test_streaming_fixtures.h"
#include "rtl/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Converts to UTF-8 so strings can be streamed into gtest failure messages.
std::string U8(const String& s) { return UTF8Encode(s); }

// Records a non-fatal failure naming the child when it is missing or is not a TStWidget, but still
// returns nullptr, so callers must check before dereferencing, as the ASSERT_TRUE lines do.
TStWidget* W(TComponent* root, const char16_t* name) {
    auto* w = dynamic_cast<TStWidget*>(root->FindComponent(name));
    EXPECT_NE(w, nullptr) << U8(name);
    return w;
}

// Mixes single and double quotes, non-ASCII letters, a character outside the basic plane, CR LF
// and a 70-character tail, so the text writer has to quote, emit character codes and split the
// literal across lines.
const String kLongCaption = u"It's \"\u00FCn\u00EFc\u00F6d\u00E9\" \u2713 \U0001D11E\r\nline2 " + String(70, u'x');

// A form with nested widgets, every kind of value, a forward reference, an event, a
// collection, a sub-object and DefineProperties data.
std::unique_ptr<TStForm> BuildSample() {
    auto f = std::make_unique<TStForm>(nullptr);
    f->SetName(u"Main");
    f->SetCaption(u"Main window");
    // Every widget is owned by the form, while parentage is the separate ParentWidget pointer. So
    // Button1 nests under Panel1 in the text output, and Label1 stays directly under the form.
    auto* panel = new TStWidget(f.get());
    panel->SetName(u"Panel1");
    panel->SetAlign(saClient);
    auto* a = new TStWidget(f.get());
    a->SetName(u"Button1");
    a->ParentWidget = panel;
    auto* b = new TStWidget(f.get());
    b->SetName(u"Label1");
    // Values differ from the published defaults (Count 0, Enabled true, Options [soOne], Accel 0),
    // because values equal to their default are not written and would not be tested.
    a->SetCount(-100000);
    // 0xFF is the clRed entry in the fixture's color map, so the text form shows the identifier
    // rather than the number.
    a->SetColor(0xFF);
    a->SetEnabled(false);
    a->SetOptions({soTwo, soThree});
    a->SetRatio(0.1);
    a->SetScale(1.5f);
    // The text test expects -12345.6789c for -123456789 units, so Currency holds four implied
    // decimal places.
    a->SetPrice(Currency::FromUnits(-123456789));
    a->SetWhen(45000.25);
    a->SetCaption(kLongCaption);
    // -2^40 does not fit in 32 bits, which forces the 64-bit encoding.
    a->SetBig(-(Int64(1) << 40));
    a->SetAccel(u'&');
    a->Bevel()->SetWidth(3);
    a->Bevel()->SetMode(saTop);
    for (int i = 0; i < 2; ++i) {
        auto* item = static_cast<TStItem*>(a->Items()->Add());
        item->SetCaption(i ? u"second" : u"first");
        item->SetValue(i * 1000);
    }
    // Link points to a widget defined after this one, so the reader has to resolve the name only
    // once the whole stream is read.
    a->SetLink(b); // defined after a: resolved once the whole stream is read
    // Bound to the writing form; the reader must rebind it by name to the reading form's
    // registered handler, which ExpectSample checks by calling it.
    a->OnClick = TNotifyEvent(f.get(), &TStForm::WidgetClick);
    // Blob and Lines are not published; they go through DefineProperties as binary and list data.
    a->Blob = {0, 1, 2, 255};
    a->Notes()->Add(u"note 1");
    // An empty note checks that empty strings survive inside a written list.
    a->Notes()->Add(u"");
    a->SetData(Variant(u"text"));
    // 2^33 forces a 64-bit variant, and Label1 gets Null, so three variant kinds are covered.
    panel->SetData(Variant(Int64(1) << 33));
    b->SetData(Null());
    a->Lines = {u"x", u"", u"y'z"};
    b->SetColor(0x123456);
    b->SetTag(7);
    b->SetLink(a);
    b->SetDesignInfo(MakeLong(24, 48));
    b->OnChange = TNotifyEvent(f.get(), &TStForm::WidgetChange);
    return f;
}

// Must be given a freshly read form: it expects exactly one entry in Clicks after one call to
// OnClick, and LoadedCalls of exactly 1.
void ExpectSample(TStForm* f) {
    EXPECT_EQ(f->Name(), u"Main");
    EXPECT_EQ(f->Caption(), u"Main window");
    ASSERT_EQ(f->ComponentCount(), 3);
    TStWidget* panel = W(f, u"Panel1");
    TStWidget* a = W(f, u"Button1");
    TStWidget* b = W(f, u"Label1");
    ASSERT_TRUE(panel && a && b);
    EXPECT_EQ(panel->FAlign, saClient);
    EXPECT_EQ(a->ParentWidget, panel);
    EXPECT_EQ(b->ParentWidget, nullptr);
    EXPECT_EQ(a->FCount, -100000);
    EXPECT_EQ(a->FColor, 0xFF);
    EXPECT_FALSE(a->FEnabled);
    EXPECT_EQ(a->FOptions, (TStOptions{soTwo, soThree}));
    // Exact equality with 0.1 requires the double to round-trip bit for bit.
    EXPECT_EQ(a->FRatio, 0.1);
    EXPECT_EQ(a->FScale, 1.5f);
    EXPECT_EQ(a->FPrice.Value, -123456789);
    EXPECT_EQ(a->FWhen, 45000.25);
    EXPECT_EQ(a->FCaption, kLongCaption);
    EXPECT_EQ(a->FBig, -(Int64(1) << 40));
    EXPECT_EQ(a->FAccel, u'&');
    EXPECT_EQ(a->FBevel->FWidth, 3);
    EXPECT_EQ(a->FBevel->FMode, saTop);
    ASSERT_EQ(a->Items()->Count(), 2);
    EXPECT_EQ(a->Items()->ItemAs<TStItem>(1)->FCaption, u"second");
    EXPECT_EQ(a->Items()->ItemAs<TStItem>(1)->FValue, 1000);
    EXPECT_EQ(a->FLink, b);
    EXPECT_EQ(b->FLink, a);
    EXPECT_EQ(a->Blob, (TBytes{0, 1, 2, 255}));
    ASSERT_EQ(a->Notes()->Count(), 2);
    EXPECT_EQ(a->Notes()->Strings(0), u"note 1");
    // The variant must keep its string type, not only a value that converts to the same text.
    EXPECT_EQ(a->FData.VType(), varUString);
    EXPECT_EQ(a->FData.AsString(), u"text");
    EXPECT_EQ(panel->FData.AsInt64(), Int64(1) << 33);
    EXPECT_TRUE(b->FData.IsNull());
    EXPECT_EQ(a->Lines, (std::vector<String>{u"x", u"", u"y'z"}));
    EXPECT_EQ(b->FColor, 0x123456);
    EXPECT_EQ(b->Tag(), 7);
    EXPECT_EQ(b->DesignInfo(), MakeLong(24, 48));
    // events bind to the reading form's own handlers
    a->OnClick(a);
    ASSERT_EQ(f->Clicks.size(), 1u);
    EXPECT_EQ(f->Clicks[0], a);
    EXPECT_TRUE(b->OnChange == TNotifyEvent(f, &TStForm::WidgetChange));
    // Loaded ran once for each, after references were fixed up, and loading is over
    for (TStWidget* w : {panel, a, b}) {
        EXPECT_EQ(w->LoadedCalls, 1) << U8(w->Name());
        EXPECT_FALSE(w->ComponentState().Contains(csLoading));
        EXPECT_FALSE(w->ComponentState().Contains(csReading));
    }
    // True only if FLink was already set inside Loaded, so Loaded must run after forward
    // references such as Button1's link to Label1 are fixed up.
    EXPECT_TRUE(a->LoadedSawLink);
    EXPECT_FALSE(f->ComponentState().Contains(csLoading));
}

// Copies the whole buffer, whatever the current position.
TBytes ToBytes(TMemoryStream& s) {
    auto* p = static_cast<const Byte*>(s.Memory());
    return TBytes(p, p + s.Size());
}
// Replaces the stream's content with b and rewinds it. An empty b leaves an empty stream, which
// the truncation loop uses at length 0.
void FromBytes(TMemoryStream& s, const TBytes& b) {
    s.Clear();
    if (!b.empty()) s.WriteBuffer(b.data(), Integer(b.size()));
    s.SetPosition(0);
}

class Streaming : public ::testing::Test {
protected:
    // Runs before each test so class names in streams resolve to the fixture classes and TColor
    // identifiers convert.
    void SetUp() override { RegisterStreamingTestClasses(); }
};

TEST_F(Streaming, BinaryRoundTripKeepsEveryKindOfValue) {
    auto src = BuildSample();
    TMemoryStream ms;
    WriteComponent(&ms, src.get());
    ASSERT_GT(ms.Size(), 4);
    // Binary output begins with the TPF0 signature, which the corruption loop below leaves
    // untouched.
    EXPECT_EQ(std::memcmp(ms.Memory(), "TPF0", 4), 0);
    ms.SetPosition(0);
    TStForm copy(nullptr);
    ReadComponent(&ms, &copy);
    // The position must end exactly at Size. A reader that buffers ahead has to seek back whatever
    // it did not consume.
    EXPECT_EQ(ms.Position(), ms.Size()) << "the reader gives back what it buffered beyond the stream's end";
    ExpectSample(&copy);
    // Comparing the full text of copy and source catches any property the field checks miss.
    EXPECT_EQ(ComponentToText(&copy), ComponentToText(src.get()));
}

TEST_F(Streaming, TextRoundTripAndConversionsAgree) {
    auto src = BuildSample();
    String text = ComponentToText(src.get());
    EXPECT_NE(text.find(u"object Main: TStForm\r\n"), String::npos) << U8(text);
    // Four spaces, two per level, because Button1 is written inside Panel1 rather than directly
    // under Main.
    EXPECT_NE(text.find(u"    object Button1: TStWidget\r\n"), String::npos) << "nested under its parent";
    EXPECT_NE(text.find(u"Color = clRed"), String::npos);
    EXPECT_NE(text.find(u"Options = [soTwo, soThree]"), String::npos);
    EXPECT_NE(text.find(u"Price = -12345.6789c"), String::npos);
    EXPECT_NE(text.find(u"Scale = 1.5s"), String::npos);
    EXPECT_NE(text.find(u"Bevel.Mode = saTop"), String::npos);
    EXPECT_NE(text.find(u"OnClick = WidgetClick"), String::npos);
    EXPECT_NE(text.find(u"Link = Label1"), String::npos);
    // The string list's own Strings property appears as a parenthesised list under the dotted
    // name, one quoted item per line.
    EXPECT_NE(text.find(u"Notes.Strings = (\r\n        'note 1'\r\n        '')"), String::npos);
    EXPECT_NE(text.find(u"Data = Null"), String::npos);
    EXPECT_NE(text.find(u"#55348#56606"), String::npos) << "characters outside ASCII as codes";
    EXPECT_NE(text.find(u"' +\r\n"), String::npos) << "long strings continue on the next line";
    TStForm copy(nullptr);
    TextToComponent(text, &copy);
    ExpectSample(&copy);
    // Reading the text and writing it again must reproduce the text exactly.
    EXPECT_EQ(ComponentToText(&copy), text);

    // binary -> text -> binary gives the same bytes
    TMemoryStream bin, txt, bin2;
    WriteComponent(&bin, src.get());
    bin.SetPosition(0);
    ObjectBinaryToText(&bin, &txt);
    txt.SetPosition(0);
    ObjectTextToBinary(&txt, &bin2);
    // Binary converted to text and back must give identical bytes, so the two converters choose
    // the same encodings.
    EXPECT_EQ(ToBytes(bin2), ToBytes(bin));
    // through a resource record and back
    TMemoryStream res, txt2;
    txt.SetPosition(0);
    ObjectTextToResource(&txt, &res);
    // The record must begin with these exact header bytes, which include the class name in upper
    // case.
    EXPECT_EQ(std::memcmp(static_cast<const char*>(res.Memory()), "\xFF\x0A\x00TSTFORM\x00", 11), 0);
    res.SetPosition(0);
    ObjectResourceToText(&res, &txt2);
    EXPECT_EQ(ToBytes(txt2), ToBytes(txt));
    // A record cut short by one byte must fail as EReadError rather than yield partial text.
    res.SetSize(res.Size() - 1);
    res.SetPosition(0);
    EXPECT_THROW(ObjectResourceToText(&res, &txt2), EReadError);
    // and ReadComponent takes the text form as it is
    txt.SetPosition(0);
    TStForm copy2(nullptr);
    // The rewound text stream goes straight to ReadComponent without conversion, so the reader
    // must recognise text input as well as the TPF0 binary form.
    ReadComponent(&txt, &copy2);
    ExpectSample(&copy2);
}

TEST_F(Streaming, HandWrittenFormFile) {
    // Opened in binary mode so the file's bytes reach UTF8Decode as they are.
    std::ifstream in(std::string(QOZ_TEST_DATA) + "/forms/hand_written.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    TStForm f(nullptr);
    TextToComponent(UTF8Decode(ss.str()), &f);
    EXPECT_EQ(f.Name(), u"MainForm");
    EXPECT_EQ(f.Caption(), u"Hand 'written' form");
    TStWidget* panel = W(&f, u"Panel1");
    TStWidget* b = W(&f, u"Button1");
    TStWidget* label = W(&f, u"Label1");
    ASSERT_TRUE(panel && b && label);
    // An explicitly empty set must replace the [soOne] default rather than leave it.
    EXPECT_TRUE(panel->FOptions.Empty());
    EXPECT_EQ(b->ParentWidget, panel);
    EXPECT_EQ(b->FCount, 0x7FFFFFFF);
    // 0x00FF0000 is the clBlue entry of the fixture's color map.
    EXPECT_EQ(b->FColor, 0x00FF0000);
    EXPECT_FALSE(b->FEnabled);
    EXPECT_EQ(b->FOptions, (TStOptions{soOne, soThree}));
    EXPECT_DOUBLE_EQ(b->FRatio, 0.0025);
    EXPECT_EQ(b->FScale, 0.5f);
    EXPECT_EQ(b->FPrice.Value, -123400);
    EXPECT_EQ(b->FWhen, 45291.5);
    EXPECT_EQ(b->FCaption, u"first part second part\r\nthird");
    // One above the Int64 minimum, the most negative value that can be written as a plain literal.
    EXPECT_EQ(b->FBig, -9223372036854775807ll);
    EXPECT_EQ(b->FAccel, u'Q');
    EXPECT_EQ(b->FBevel->FWidth, 4);
    EXPECT_EQ(b->FBevel->FMode, saBottom);
    ASSERT_EQ(b->Items()->Count(), 2);
    EXPECT_EQ(b->Items()->ItemAs<TStItem>(1)->FCaption, u"\u042F\u0437");
    EXPECT_EQ(b->FLink, label);
    EXPECT_EQ(label->FLink, b);
    EXPECT_EQ(b->Blob, (TBytes{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01}));
    EXPECT_EQ(b->Lines, (std::vector<String>{u"alpha", u"beta"}));
    EXPECT_EQ(b->Notes()->Count(), 2);
    EXPECT_EQ(b->Notes()->Strings(1), u"second line");
    EXPECT_EQ(b->FData.AsInteger(), 12);
    EXPECT_EQ(label->Tag(), -3);
    EXPECT_EQ(label->DesignInfo(), MakeLong(8, 16));
    EXPECT_TRUE(b->OnClick == TNotifyEvent(&f, &TStForm::WidgetClick));
}

TEST_F(Streaming, PropertiesEqualToTheirDefaultsAreNotWritten) {
    TStForm f(nullptr);
    f.SetName(u"F");
    auto* w = new TStWidget(&f);
    w->SetName(u"W");
    String text = ComponentToText(&f);
    // With every value at its default, only the object headers and ends are written, two spaces
    // per level, with CR LF line ends.
    EXPECT_EQ(text, u"object F: TStForm\r\n  object W: TStWidget\r\n  end\r\nend\r\n");
    w->SetEnabled(false);
    // An empty set differs from the [soOne] default, so it must be written as [].
    w->SetOptions({});
    // A control character differs from the 0 default and must appear as a character code.
    w->SetAccel(u'\x01');
    text = ComponentToText(&f);
    EXPECT_NE(text.find(u"Enabled = False"), String::npos);
    EXPECT_NE(text.find(u"Options = []"), String::npos);
    EXPECT_NE(text.find(u"Accel = #1"), String::npos);
    TStForm copy(nullptr);
    TextToComponent(text, &copy);
    // Reading [] back must give an empty set, not the default.
    EXPECT_TRUE(W(&copy, u"W")->FOptions.Empty());
    EXPECT_EQ(W(&copy, u"W")->FAccel, u'\x01');
}

// Bogus holds a nested list with mixed values, so recovery has to skip a whole structured value
// before Caption can be read.
const char16_t* kUnknownProp = u"object F: TStForm\r\n  object W: TStWidget\r\n    Count = 5\r\n"
                               u"    Bogus = (1 2 'x')\r\n    Caption = 'after'\r\n  end\r\nend\r\n";

TEST_F(Streaming, UnknownPropertyRaisesUnlessOnErrorAcceptsIt) {
    {
        TStForm f(nullptr);
        try {
            // With no OnError handler, the first unknown property aborts the read with a message
            // naming the component and the property.
            TextToComponent(kUnknownProp, &f);
            FAIL() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), u"Error reading W.Bogus: Property Bogus does not exist");
        }
        EXPECT_FALSE(f.ComponentState().Contains(csLoading)) << "a failed read leaves no loading state";
    }
    TMemoryStream text, bin;
    std::string t = U8(kUnknownProp);
    text.WriteBuffer(t.data(), Integer(t.size()));
    text.SetPosition(0);
    // The text-to-binary converter accepts the unknown name; only the reader checks properties
    // against the class.
    ObjectTextToBinary(&text, &bin);
    bin.SetPosition(0);
    TStForm f(nullptr);
    std::vector<String> messages;
    TReader reader(&bin);
    // Setting handled to true makes the reader skip the value and go on; messages collects each
    // error text for the check below.
    reader.OnError = [&](TReader*, const String& msg, bool& handled) {
        messages.push_back(msg);
        handled = true;
    };
    reader.ReadRootComponent(&f);
    EXPECT_EQ(messages, (std::vector<String>{u"Error reading W.Bogus: Property Bogus does not exist"}));
    EXPECT_EQ(W(&f, u"W")->FCount, 5);
    EXPECT_EQ(W(&f, u"W")->FCaption, u"after") << "reading goes on after the skipped value";
}

TEST_F(Streaming, BadValuesAndUnknownClassesAreReadErrors) {
    struct Case {
        const char16_t* text;
        const char16_t* message; // null: only the exception type matters
    } cases[] = {
        {u"object F: TStForm\n object W: TNope\n end\nend", u"Class TNope not found"},
        {u"object F: TStForm\n object W: TStItem\n end\nend", u"Class TStItem is not a component class"},
        {u"object F: TStForm\n object W: TStWidget\n Align = saLeft\n end\nend",
         u"Error reading W.Align: Invalid property value"},
        {u"object F: TStForm\n object W: TStWidget\n Options = [soOne, soNine]\n end\nend",
         u"Error reading W.Options: Invalid property element: soNine"},
        {u"object F: TStForm\n object W: TStWidget\n OnClick = NoSuchHandler\n end\nend",
         u"Error reading W.OnClick: Method NoSuchHandler not found"},
        {u"object F: TStForm\n object W: TStWidget\n Count = 'x'\n end\nend", nullptr},
        {u"object F: TStForm\n object W: TStWidget\n Bevel.Nope = 1\n end\nend", nullptr},
        {u"object F: TStForm\n object W: TStWidget\n end\n object W: TStWidget\n end\nend",
         u"A component named W already exists"},
        {u"object F: TStForm\n object W: TStWidget\n Items = <item Nope = 1 end>\n end\nend", nullptr},
    };
    // Each case must raise EReadError. Any other exception escapes the loop and fails the whole
    // test.
    for (auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        TStForm f(nullptr);
        try {
            TextToComponent(c.text, &f);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            if (c.message) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
    }
    // a class the stream names for its root
    std::unique_ptr<TComponent> made(TextToComponent(u"object F: TStForm\nend", nullptr));
    EXPECT_EQ(made->ClassName(), u"TStForm");
    EXPECT_EQ(made->Name(), u"F");
    EXPECT_THROW(TextToComponent(u"object F: TUnknownRoot\nend", nullptr), EReadError);
}

TEST_F(Streaming, TextSyntaxErrorsNameTheLine) {
    struct Case {
        const char16_t* text;
        const char16_t* message;
    } cases[] = {
        {u"", u"'object' expected on line 1"},
        {u"object F: TStForm\n  Caption = 'open\nend", u"Unterminated string on line 2"},
        {u"object F: TStForm\n  Caption 'x'\nend", u"'=' expected on line 2"},
        {u"object F: TStForm\n  Data = {0A0}\nend", u"Invalid binary value on line 2"},
        {u"object F: TStForm\n  Caption = 'x' +\nend", u"String expected on line 3"},
        {u"object F: TStForm\n  Options = [a b]\nend", u"']' expected on line 2"},
        {u"object F: TStForm\n  Caption = )\nend", u"Invalid property value on line 2"},
        {u"object F: TStForm\nend\nextra", u"End of file expected on line 3"},
        {u"object F: TStForm\n  Caption = #\nend", u"Invalid character code on line 2"},
        {u"object F: TStForm\n  object G: TStWidget\n", u"'end' expected on line 3"},
    };
    // Passing nullptr means these also exercise root creation, but every case must fail in the
    // parser before any class matters.
    for (auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        try {
            TextToComponent(c.text, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // nesting is bounded: deep lists and objects are refused, not recursed into
    String deep = u"object F: TStForm\n  Lines = " + String(5000, u'(') + String(5000, u')') + u"\nend";
    EXPECT_THROW(TextToComponent(deep, nullptr), EParserError);
}

TEST_F(Streaming, TruncatedAndCorruptedBinaryStreamsRaiseReadError) {
    auto src = BuildSample();
    TMemoryStream ms;
    WriteComponent(&ms, src.get());
    TBytes good = ToBytes(ms);
    // every truncation
    for (std::size_t len = 0; len < good.size(); ++len) {
        TMemoryStream s;
        FromBytes(s, TBytes(good.begin(), good.begin() + std::ptrdiff_t(len)));
        TStForm f(nullptr);
        EXPECT_THROW(ReadComponent(&s, &f), EReadError) << "length " << len;
    }
    // every byte replaced by a few values: either it reads, or it fails as a read error
    int failures = 0;
    // Starting at 4 keeps the TPF0 signature intact so each mutation reaches the body. Every later
    // byte is tried as 0x00, 0x7F, 0xFF and with its low bit flipped.
    for (std::size_t i = 4; i < good.size(); ++i)
        for (Byte v : {Byte(0x00), Byte(0x7F), Byte(0xFF), Byte(good[i] ^ 0x01)}) {
            TBytes bad = good;
            bad[i] = v;
            TMemoryStream s;
            FromBytes(s, bad);
            TStForm f(nullptr);
            try {
                ReadComponent(&s, &f);
            } catch (const EReadError&) {
                ++failures;
            }
        }
    // Mutations that still read are allowed; the test requires only that no other exception type
    // escapes and that at least one mutation fails.
    EXPECT_GT(failures, 0);

    auto header = [](std::initializer_list<int> tail) {
        // A length-prefixed class name (7 then TStForm) and object name (1 then F) follow the
        // signature; tail supplies the property bytes.
        TBytes b = {'T', 'P', 'F', '0', 7, 'T', 'S', 't', 'F', 'o', 'r', 'm', 1, 'F'};
        for (int x : tail) b.push_back(Byte(x));
        return b;
    };
    struct Case {
        const char* what;
        TBytes bytes;
    } cases[] = {
        {"bad signature", {'T', 'P', 'F', '1', 0}},
        {"unknown value tag", header({7, 'C', 'a', 'p', 't', 'i', 'o', 'n', 0x30})},
        {"string longer than the data", header({7, 'C', 'a', 'p', 't', 'i', 'o', 'n', vaLString, 0xFF, 0xFF, 0xFF, 0x7F, 'x'})},
        {"negative length", header({7, 'C', 'a', 'p', 't', 'i', 'o', 'n', vaWString, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"wide string longer than the data", header({7, 'C', 'a', 'p', 't', 'i', 'o', 'n', vaWString, 0, 0, 0, 0x40})},
        {"no end of properties", header({})},
    };
    for (auto& c : cases) {
        TMemoryStream s;
        FromBytes(s, c.bytes);
        TStForm f(nullptr);
        EXPECT_THROW(ReadComponent(&s, &f), EReadError) << c.what;
    }
    // deeply nested lists in an unknown property that OnError skips
    TBytes deep = header({5, 'B', 'o', 'g', 'u', 's'});
    for (int i = 0; i < 100000; ++i) deep.push_back(vaList);
    TMemoryStream s;
    FromBytes(s, deep);
    TStForm f(nullptr);
    TReader reader(&s);
    reader.OnError = [](TReader*, const String&, bool& handled) { handled = true; };
    EXPECT_THROW(reader.ReadRootComponent(&f), EReadError);
}

// Visual inheritance: a descendant form writes only what differs from its ancestor, and loads
// from the embedded form resources of its class chain.
class TStBaseForm : public TStForm {
    DECLARE_CLASS(TStBaseForm, TStForm)
public:
    using TStForm::TStForm;
};
IMPLEMENT_CLASS(TStBaseForm)
class TStDerivedForm : public TStBaseForm {
    DECLARE_CLASS(TStDerivedForm, TStBaseForm)
public:
    using TStBaseForm::TStBaseForm;
};
IMPLEMENT_CLASS(TStDerivedForm)

TEST_F(Streaming, InheritedFormsWriteDifferencesAndLoadFromResources) {
    // The derived text uses inherited for the form and for Ok, so it lists only what changes from
    // the base.
    static const std::string base = "object BaseForm: TStBaseForm\r\n  Caption = 'Base'\r\n"
                                    "  object Ok: TStWidget\r\n    Count = 1\r\n    Caption = 'OK'\r\n  end\r\nend\r\n";
    static const std::string derived = "inherited DerivedForm: TStDerivedForm\r\n  Caption = 'Derived'\r\n"
                                       "  inherited Ok: TStWidget\r\n    Count = 2\r\n  end\r\n"
                                       "  object Extra: TStWidget\r\n    Link = Ok\r\n  end\r\nend\r\n";
    // Resources are keyed by class name, so InitInheritedComponent can find a stream for each
    // class in the chain.
    RegisterResource(u"TStBaseForm", RT_RCDATA, base.data(), base.size());
    RegisterResource(u"TStDerivedForm", RT_RCDATA, derived.data(), derived.size());
    TStDerivedForm form(nullptr);
    // True when resources are found. Ok keeps Caption OK from the base but has Count 2 from the
    // derived stream, so the base must load first and the derived stream second.
    EXPECT_TRUE(InitInheritedComponent(&form, TStForm::StaticClass()));
    EXPECT_EQ(form.Name(), u"DerivedForm");
    EXPECT_EQ(form.Caption(), u"Derived");
    // Ok is shared rather than duplicated, leaving just Ok and Extra.
    ASSERT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(W(&form, u"Ok")->FCount, 2);
    EXPECT_EQ(W(&form, u"Ok")->FCaption, u"OK");
    EXPECT_EQ(W(&form, u"Ok")->LoadedCalls, 2) << "once per stream that names it";
    EXPECT_EQ(W(&form, u"Extra")->FLink, W(&form, u"Ok"));

    // A freshly loaded base form serves as the ancestor to compare against.
    TStBaseForm ancestor(nullptr);
    EXPECT_TRUE(InitInheritedComponent(&ancestor, TStForm::StaticClass()));
    TMemoryStream bin, text;
    WriteDescendent(&bin, &form, &ancestor);
    bin.SetPosition(0);
    ObjectBinaryToText(&bin, &text);
    std::string written(static_cast<const char*>(text.Memory()), std::size_t(text.Size()));
    // Only differences from the ancestor are written, including the inherited keywords, so the
    // text matches the derived source byte for byte.
    EXPECT_EQ(written, derived);
    UnregisterResource(u"TStBaseForm", RT_RCDATA);
    UnregisterResource(u"TStDerivedForm", RT_RCDATA);
    TStDerivedForm none(nullptr);
    // With the resources removed, nothing can be loaded and the call returns false.
    EXPECT_FALSE(InitInheritedComponent(&none, TStForm::StaticClass()));
}

// The only root FindOther can return; the test sets it only while that form is alive.
TStForm* gOtherRoot = nullptr;
// Lookup hook for dotted references such as Second.Target. It returns nullptr unless gOtherRoot is
// set and its name matches.
TComponent* FindOther(const String& name) { return gOtherRoot && gOtherRoot->Name() == name ? gOtherRoot : nullptr; }

TEST_F(Streaming, ReferencesToAnotherRootWaitUntilItLoads) {
    RegisterFindGlobalComponentProc(&FindOther);
    TStForm first(nullptr);
    TextToComponent(u"object First: TStForm\n object W: TStWidget\n Link = Second.Target\n end\nend", &first);
    // Second does not exist yet, so Link stays null while the reference waits.
    EXPECT_EQ(W(&first, u"W")->FLink, nullptr);
    {
        TStForm second(nullptr);
        gOtherRoot = &second;
        TextToComponent(u"object Second: TStForm\n object Target: TStWidget\n end\nend", &second);
        // Loading Second must resolve First's waiting reference.
        EXPECT_EQ(W(&first, u"W")->FLink, W(&second, u"Target"));
        gOtherRoot = nullptr;
    }
    // Destroying second reaches W through the free notification set up in SetLink, which clears
    // Link.
    EXPECT_EQ(W(&first, u"W")->FLink, nullptr) << "cleared by the free notification";
    // a waiting reference dies with its holder
    {
        TStForm third(nullptr);
        // Third is destroyed while its reference to Fourth is still waiting, so the waiting entry
        // has to go with it.
        TextToComponent(u"object Third: TStForm\n object W: TStWidget\n Link = Fourth.X\n end\nend", &third);
    }
    TStForm fourth(nullptr);
    gOtherRoot = &fourth;
    TextToComponent(u"object Fourth: TStForm\n object X: TStWidget\n end\nend", &fourth); // must not touch the freed form
    gOtherRoot = nullptr;
    // Unregistered so the hook does not carry over into other tests.
    UnregisterFindGlobalComponentProc(&FindOther);
}

} // namespace
