/*
 * Tests core types. TSet follows set algebra over enum values. TNotifyEvent and TEvent bind object
 * methods or lambdas and convert to and from TMethod. The UTF-8 and ANSI converters handle bad
 * input. The class registry resolves names, and checked casts, formatted exceptions, Assert and
 * the rectangle helpers are also covered.
 */
#include "rtl/Exceptions.h"
#include "rtl/Types.h"

#include <gtest/gtest.h>

namespace {

// fsBold and fsItalic are ordinals 0 and 1, so a set of both has Bits() 0b11.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// TWide reaches 200, so its set is declared with the larger bound 256.
enum TWide { w0, w100 = 100, w200 = 200 };

TEST(TSetTest, OperatorsFollowSetAlgebra) {
    TSet<TFontStyle> a{fsBold, fsItalic}, b{fsItalic, fsUnderline};
    // + is union, - difference, * intersection and <= subset.
    EXPECT_EQ(a + b, (TSet<TFontStyle>{fsBold, fsItalic, fsUnderline}));
    EXPECT_EQ(a - b, TSet<TFontStyle>{fsBold});
    EXPECT_EQ(a * b, TSet<TFontStyle>{fsItalic});
    EXPECT_TRUE(TSet<TFontStyle>{fsBold} <= a);
    EXPECT_FALSE(a <= b);
    EXPECT_TRUE((a - a).Empty());
    EXPECT_EQ(a.Bits(), 0b11u);
    TSet<TWide, 256> w{w100, w200};
    EXPECT_TRUE(w.Contains(w200));
    EXPECT_FALSE(w.Contains(w0));
}

struct Receiver : TObject {
    int hits = 0;
    TObject* last = nullptr;
    void OnThing(TObject* Sender) { ++hits, last = Sender; }
    void Other(TObject*) {}
};

TEST(TEventTest, BindsComparesAndRoundTripsThroughTMethod) {
    Receiver r, r2;
    // The event holds both the object and the member. Equality needs the same object and the same
    // method.
    TNotifyEvent e(&r, &Receiver::OnThing);
    EXPECT_TRUE(bool(e));
    e(&r2);
    EXPECT_EQ(r.hits, 1);
    EXPECT_EQ(r.last, &r2);
    EXPECT_EQ(e, TNotifyEvent(&r, &Receiver::OnThing));
    EXPECT_FALSE(e == TNotifyEvent(&r2, &Receiver::OnThing));
    EXPECT_FALSE(e == TNotifyEvent(&r, &Receiver::Other));

    TNotifyEvent back;
    // Method() exposes the raw TMethod. FromMethod rebuilds an event of the same signature.
    ASSERT_TRUE(TNotifyEvent::FromMethod(e.Method(), back));
    back(nullptr);
    EXPECT_EQ(r.hits, 2);
    TEvent<int> wrong;
    // The signature differs, so FromMethod returns false and leaves wrong unassigned.
    EXPECT_FALSE(TEvent<int>::FromMethod(e.Method(), wrong));
    EXPECT_FALSE(bool(wrong));

    int sum = 0;
    TEvent<int> lambda([&](int v) { sum += v; });
    lambda(5);
    lambda(6);
    EXPECT_EQ(sum, 11);
    TNotifyEvent empty;
    empty(nullptr); // calling an unassigned event does nothing
    EXPECT_TRUE(empty == nullptr);
}

TEST(Utf8Test, ConvertsAndReplacesMalformedInput) {
    struct Case {
        std::string utf8;
        String utf16;
        bool strictOk;
    } cases[] = {
        {"abc", u"abc", true},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", true},
        {"\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"a\xFF" "b", u"a\uFFFDb", false},
        {"\xE2\x82", u"\uFFFD", false},           // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD", false},     // overlong
        {"\xED\xA0\x80", u"\uFFFD", false},       // encoded surrogate
    };
    for (const auto& c : cases) {
        // UTF8Decode replaces malformed input with U+FFFD: one for the truncated sequence, two for
        // the overlong pair. TryUTF8Decode returns false for the same inputs.
        EXPECT_EQ(UTF8Decode(c.utf8), c.utf16) << c.utf8;
        String strict;
        EXPECT_EQ(TryUTF8Decode(c.utf8, strict), c.strictOk) << c.utf8;
    }
    EXPECT_EQ(UTF8Encode(u"\U0001F600x"), "\xF0\x9F\x98\x80x");
    String lone = u"a";
    lone.push_back(Char(0xD800));
    // A lone surrogate is written as the UTF-8 form of U+FFFD, which TryUTF8Encode refuses to do.
    EXPECT_EQ(UTF8Encode(lone), "a\xEF\xBF\xBD");
    std::string out;
    EXPECT_FALSE(TryUTF8Encode(lone, out));
}

TEST(AnsiTest, Windows1252RoundTripAndUnmappable) {
    EXPECT_EQ(AnsiToString("\x80\xE9\x93"), u"\u20AC\u00E9\u201C");
    EXPECT_EQ(StringToAnsi(u"\u20AC\u00E9\u201C"), "\x80\xE9\x93");
    // Each unmappable code point becomes one '?', so the surrogate pair also gives a single '?'.
    EXPECT_EQ(StringToAnsi(u"\u4E2D\U0001F600"), "??");
}

class TBase : public TObject {
    DECLARE_CLASS(TBase, TObject)
};
class TDerived : public TBase {
    DECLARE_CLASS(TDerived, TBase)
};
IMPLEMENT_CLASS(TBase)
IMPLEMENT_CLASS(TDerived)

TEST(ClassTest, NamesInheritanceRegistryAndCasts) {
    TDerived d;
    EXPECT_EQ(d.ClassName(), u"TDerived");
    // InheritsFrom is true for every ancestor, not only the direct parent.
    EXPECT_TRUE(d.InheritsFrom(TBase::StaticClass()));
    EXPECT_TRUE(d.InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TBase::StaticClass()->InheritsFrom(TDerived::StaticClass()));
    EXPECT_EQ(TDerived::StaticClass()->ClassParent(), TBase::StaticClass());

    // GetClass and FindClass only see registered classes. GetClass ignores case and returns null
    // on a miss, while FindClass raises EClassNotFound.
    RegisterClass(TDerived::StaticClass());
    EXPECT_EQ(GetClass(u"tderived"), TDerived::StaticClass());
    EXPECT_EQ(GetClass(u"TNothing"), nullptr);
    EXPECT_THROW(FindClass(u"TNothing"), EClassNotFound);
    // Create makes an instance of the looked-up class, owned here by unique_ptr.
    std::unique_ptr<TObject> made(FindClass(u"TDerived")->Create());
    EXPECT_EQ(made->ClassType(), TDerived::StaticClass());

    TBase b;
    EXPECT_EQ(As<TBase>(&d), &d);
    // As<T> is a checked cast: a TBase that is not a TDerived raises EInvalidCast.
    EXPECT_THROW(As<TDerived>(&b), EInvalidCast);
}

TEST(ExceptionTest, MessagesAndAssertions) {
    try {
        Assert(1 + 1 == 3, "math");
        FAIL();
    } catch (const EAssertionFailed& e) {
        // The message carries the given text and the source location.
        EXPECT_NE(e.Message().find(u"math ("), String::npos);
        EXPECT_NE(e.Message().find(u"line"), String::npos);
    }
    try {
        // The braced list supplies the arguments for the %s in the format.
        throw EConvertError(u"'%s' is not a valid integer value", {String(u"x1")});
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"'x1' is not a valid integer value");
        EXPECT_EQ(e.ClassName(), u"EConvertError");
    }
    EXPECT_THROW(Abort(), EAbort);
}

TEST(RectTest, IntersectUnionSubtract) {
    TRect r;
    EXPECT_TRUE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
    EXPECT_EQ(r, Rect(5, 5, 10, 10));
    // The right edge is exclusive, so rectangles touching at x=10 do not intersect. The result is
    // then set to an empty TRect.
    EXPECT_FALSE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
    EXPECT_EQ(r, TRect());
    EXPECT_TRUE(UnionRect(r, Rect(0, 0, 1, 1), Rect(5, 5, 6, 6)));
    EXPECT_EQ(r, Rect(0, 0, 6, 6));
    // Subtraction only trims a strip that spans the full height or width.
    EXPECT_TRUE(SubtractRect(r, Rect(0, 0, 10, 10), Rect(0, 0, 4, 10)));
    EXPECT_EQ(r, Rect(4, 0, 10, 10));
    // A hole in the middle cannot be cut out, so the source comes back whole and the call still
    // returns true.
    EXPECT_TRUE(SubtractRect(r, Rect(0, 0, 10, 10), Rect(2, 2, 4, 4)));
    EXPECT_EQ(r, Rect(0, 0, 10, 10));
}

} // namespace
