/*
 * Tests TStringList. Covered are editing with index checks, sorting under the duplicate and case
 * rules, name=value access, delimited, comma and line-break text, OnChanging and OnChange batching
 * through BeginUpdate and EndUpdate, owned objects, Assign and Equals, and saving and loading in
 * several encodings. Lines snapshots a list into a vector so one EXPECT_EQ compares everything.
 * TCounted counts live instances to show when the list frees objects.
 */
#include "rtl/StringList.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {
template <class E> void ExpectRaises(std::function<void()> f, const String& message) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// Reads through Count and operator[] only, so any TStrings works.
std::vector<String> Lines(const TStrings& s) {
    std::vector<String> v;
    for (Integer i = 0; i < s.Count(); ++i) v.push_back(s[i]);
    return v;
}

struct TCounted : TObject {
    // One counter shared by all instances. The constructor and destructor keep it equal to the
    // number alive.
    static inline int Alive = 0;
    TCounted() { ++Alive; }
    ~TCounted() override { --Alive; }
};
} // namespace

TEST(TStringListTest, EditingKeepsOrderAndBadIndexesRaise) {
    TStringList l;
    l.Add(u"b");
    l.Add(u"c");
    l.Insert(0, u"a");
    l.Append(u"d");
    // a b c d becomes d b c a.
    l.Exchange(0, 3); // d b c a
    // Move takes "a" out of index 3 and puts it at 1, giving d a b c. Delete(0) then leaves a b c.
    l.Move(3, 1);     // d a b c
    l.Delete(0);
    l.SetStrings(2, u"C");
    EXPECT_EQ(Lines(l), (std::vector<String>{u"a", u"b", u"C"}));
    EXPECT_EQ(l.IndexOf(u"c"), 2); // case-insensitive by default
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf(u"c"), -1);
    ExpectRaises<EStringListError>([&] { l.Get(3); }, u"List index out of bounds (3)");
    ExpectRaises<EStringListError>([&] { l.Delete(-1); }, u"List index out of bounds (-1)");
    // Insert accepts an index up to Count, here 3, so 4 is the first bad one.
    ExpectRaises<EStringListError>([&] { l.Insert(4, u"x"); }, u"List index out of bounds (4)");
    ExpectRaises<EStringListError>([&] { l.Objects(9); }, u"List index out of bounds (9)");
    // Move also checks the target index.
    ExpectRaises<EStringListError>([&] { l.Move(0, 3); }, u"List index out of bounds (3)");
    ExpectRaises<EStringListError>([&] { l.Exchange(5, 0); }, u"List index out of bounds (5)");
    // The refused calls changed nothing.
    EXPECT_EQ(l.Count(), 3);
}

TEST(TStringListTest, SortedListsHonourDuplicatesAndCase) {
    struct Case {
        TDuplicates dup;
        bool caseSensitive;
        std::vector<String> want;
        bool raises;
    } cases[] = {
        {dupIgnore, false, {u"apple", u"b", u"c"}, false},
        {dupAccept, false, {u"apple", u"b", u"B", u"c"}, false},
        {dupError, false, {}, true},
        {dupIgnore, true, {u"apple", u"b", u"B", u"c"}, false}, // lower case sorts first on a tie
    };
    for (const Case& c : cases) {
        // The arguments are duplicates, sorted and case-sensitive. The adds run c, b, apple, B.
        TStringList l(c.dup, true, c.caseSensitive);
        bool raised = false;
        try {
            // Ignoring case, B equals b. dupIgnore drops B, dupAccept keeps it after b, and
            // dupError raises on it. With case, b and B differ, so no rule applies.
            for (const char16_t* s : {u"c", u"b", u"apple", u"B"}) l.Add(s);
        } catch (const EStringListError& e) {
            raised = true;
            EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
        }
        EXPECT_EQ(raised, c.raises);
        if (!c.raises) {
            EXPECT_EQ(Lines(l), c.want) << "duplicates " << c.dup;
        }
    }

    TStringList l;
    l.SetCommaText(u"pear,Apple,fig,apple");
    // Turning Sorted on sorts the present items and keeps both apples. Because they are equal
    // ignoring case, they keep their earlier order, Apple first.
    l.SetSorted(true);
    EXPECT_EQ(Lines(l), (std::vector<String>{u"Apple", u"apple", u"fig", u"pear"})); // stable
    Integer i = -1;
    // Find is case-insensitive here and writes the index of the match.
    EXPECT_TRUE(l.Find(u"FIG", i));
    EXPECT_EQ(i, 2);
    // On a miss, i gets the slot where the string would go: grape sorts between fig at 2 and pear
    // at 3.
    EXPECT_FALSE(l.Find(u"grape", i));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(l.IndexOf(u"PEAR"), 3);
    // Insert and SetStrings take an explicit position, which a sorted list refuses.
    ExpectRaises<EStringListError>([&] { l.Insert(0, u"x"); }, u"Operation not allowed on sorted list");
    ExpectRaises<EStringListError>([&] { l.SetStrings(0, u"x"); }, u"Operation not allowed on sorted list");
    // Add returns the sorted slot: banana falls between apple at 1 and fig at 2.
    EXPECT_EQ(l.Add(u"banana"), 2);
    l.SetSorted(false);
    l.Add(u"aaa"); // unsorted again: appends
    // Index 5 is the end of the six-item list.
    EXPECT_EQ(l[5], u"aaa");

    // The comparator returns the length difference. In the expected result, ties keep their prior
    // order: fig before aaa, Apple before apple.
    l.CustomSort([](TStringList* L, Integer a, Integer b) { return int(L->Get(a).size()) - int(L->Get(b).size()); });
    EXPECT_EQ(Lines(l), (std::vector<String>{u"fig", u"aaa", u"pear", u"Apple", u"apple", u"banana"}));
}

TEST(TStringListTest, NamesAndValues) {
    TStringList l;
    // The final line break does not add an empty item.
    l.SetText(u"Color=red\r\nsize=10\r\nplain\r\nempty=\r\n");
    EXPECT_EQ(l.Names(0), u"Color");
    // A line with no separator has an empty name, so Values and IndexOfName cannot find it.
    EXPECT_EQ(l.Names(2), u"");
    EXPECT_EQ(l.Values(u"color"), u"red");
    EXPECT_EQ(l.Values(u"plain"), u"");
    EXPECT_EQ(l.ValueFromIndex(1), u"10");
    EXPECT_EQ(l.IndexOfName(u"SIZE"), 1);
    EXPECT_EQ(l.IndexOfName(u"plain"), -1);
    // SetValues replaces an existing value, appends a new name=value pair, and deletes the line
    // when given an empty value.
    l.SetValues(u"size", u"12");
    l.SetValues(u"new", u"x=y"); // only the first separator divides
    l.SetValues(u"Color", u"");  // deletes the line
    EXPECT_EQ(Lines(l), (std::vector<String>{u"size=12", u"plain", u"empty=", u"new=x=y"}));
    EXPECT_EQ(l.Values(u"new"), u"x=y");
    // Index 2 is now "empty=" after Color was removed.
    l.SetValueFromIndex(2, u"full");
    EXPECT_EQ(l[2], u"empty=full");
    l.AddPair(u"k", u"v");
    // After the switch, "k=v" no longer splits at '=', so "k" has no value.
    l.SetNameValueSeparator(u':');
    l.Add(u"a:b");
    EXPECT_EQ(l.Values(u"a"), u"b");
    EXPECT_EQ(l.Values(u"k"), u"");
}

TEST(TStringListTest, DelimitedAndCommaText) {
    struct Case {
        const char16_t* text;
        std::vector<String> items;
        // An empty item is written without quotes among others. A list that holds only one empty
        // string writes "\"\"", so it reads back as one item rather than none.
        const char16_t* back; // CommaText of the items
    } cases[] = {
        {u"a,b,c", {u"a", u"b", u"c"}, u"a,b,c"},
        {u"  a , b ", {u"a", u"b"}, u"a,b"},
        {u"\"hello world\",\"say \"\"hi\"\"\"", {u"hello world", u"say \"hi\""}, u"\"hello world\",\"say \"\"hi\"\"\""},
        {u"a b", {u"a", u"b"}, u"a,b"}, // blanks separate too unless strict
        {u"a,,b,", {u"a", u"", u"b", u""}, u"a,,b,"},
        {u"\"\"", {u""}, u"\"\""},
        {u"", {}, u""},
        {u"\"unclosed", {u"unclosed"}, u"unclosed"},
    };
    // On reading, blanks around items are trimmed and, unless strict, also separate items. A
    // doubled quote inside quotes stands for one quote, empty fields are kept, and an unclosed
    // quote runs to the end.
    for (const Case& c : cases) {
        TStringList l;
        l.SetCommaText(c.text);
        EXPECT_EQ(Lines(l), c.items) << Str(UTF8Encode(c.text)).size();
        EXPECT_EQ(l.CommaText(), c.back);
    }

    TStringList l;
    l.SetDelimiter(u';');
    l.SetQuoteChar(u'\'');
    // With StrictDelimiter only ';' splits, so blanks and commas stay inside items. The quote char
    // ' groups "x;y".
    l.SetStrictDelimiter(true);
    l.SetDelimitedText(u" a b;c,d ;'x;y'");
    EXPECT_EQ(Lines(l), (std::vector<String>{u" a b", u"c,d ", u"x;y"}));
    // Only the item holding the delimiter is quoted on writing.
    EXPECT_EQ(l.DelimitedText(), u" a b;c,d ;'x;y'");
    // CommaText always uses ',' and '"' and quotes items with blanks or commas, whatever Delimiter
    // and QuoteChar are set to.
    EXPECT_EQ(l.CommaText(), u"\" a b\",\"c,d \",x;y"); // CommaText keeps its own rules
    EXPECT_EQ(l.Delimiter(), u';');
}

TEST(TStringListTest, TextUsesCrLfAndReadsEveryLineBreak) {
    struct Case {
        const char16_t* text;
        std::vector<String> lines;
    } cases[] = {
        {u"a\r\nb\r\n", {u"a", u"b"}},
        {u"a\nb", {u"a", u"b"}},
        {u"a\rb\r", {u"a", u"b"}},
        {u"a\r\n\r\nb\n\rc", {u"a", u"", u"b", u"", u"c"}},
        {u"\r\n", {u""}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(Lines(l), c.lines);
    }
    TStringList l;
    l.SetCommaText(u"x,y");
    // Text ends every item with CRLF, the last included, until SetTrailingLineBreak(false).
    EXPECT_EQ(l.Text(), u"x\r\ny\r\n");
    l.SetTrailingLineBreak(false);
    EXPECT_EQ(l.Text(), u"x\r\ny");
}

TEST(TStringListTest, ChangeEventsFireOncePerEditOrBatch) {
    TStringList l;
    int changing = 0, changed = 0;
    l.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &l);
        ++changing;
    };
    l.OnChange = [&](TObject*) { ++changed; };
    // Outside an update each edit fires both events once: two edits, two of each.
    l.Add(u"a");
    l.Delete(0);
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);

    changing = changed = 0;
    // Updates nest. Events are held back until the outer EndUpdate, which fires a single pair for
    // the whole batch.
    l.BeginUpdate();
    l.BeginUpdate();
    l.SetCommaText(u"a,b,c");
    l.Sort();
    l.EndUpdate();
    EXPECT_EQ(changed, 0);
    l.EndUpdate();
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    l.EndUpdate(); // unbalanced: harmless
    l.Clear();
    // The extra EndUpdate left the count at zero, so Clear fires again at once.
    EXPECT_EQ(changed, 2);
}

TEST(TStringListTest, ObjectsAreKeptThroughMovesAndFreedWhenOwned) {
    {
        // true makes the list own its objects: Delete, Clear and its destruction free them.
        TStringList l(true);
        l.AddObject(u"one", new TCounted);
        l.AddObject(u"two", new TCounted);
        l.AddObject(u"three", new TCounted);
        TObject* two = l.Objects(1);
        EXPECT_EQ(l.IndexOfObject(two), 1);
        // Objects follow their strings through Move and are kept when SetStrings renames an item.
        l.Move(1, 2);
        l.SetStrings(2, u"TWO");
        EXPECT_EQ(l.Objects(2), two);
        EXPECT_EQ(TCounted::Alive, 3);
        l.Delete(0);
        EXPECT_EQ(TCounted::Alive, 2);
        l.Clear();
        EXPECT_EQ(TCounted::Alive, 0);
        // Freed by the list's destructor at the closing brace.
        l.AddObject(u"kept till the end", new TCounted);
    }
    EXPECT_EQ(TCounted::Alive, 0);
    TCounted shared;
    {
        TStringList l;
        // A non-owning list leaves shared alone. Freeing this stack object would also be invalid.
        l.AddObject(u"x", &shared);
    }
    EXPECT_EQ(TCounted::Alive, 1);
}

TEST(TStringListTest, AssignAddStringsAndEquals) {
    TStringList src(dupAccept, true, true);
    // The list is sorted, so it holds a, b, c, and SetObjects(0) attaches obj to "a".
    src.SetCommaText(u"b,a,c");
    src.SetDelimiter(u'|');
    TCounted obj;
    src.SetObjects(0, &obj);

    TStringList dst;
    dst.Add(u"old");
    // Assign drops "old" and copies the items with their objects, plus Sorted, CaseSensitive,
    // Duplicates and Delimiter.
    dst.Assign(&src);
    EXPECT_TRUE(dst.Equals(&src));
    EXPECT_TRUE(dst.Sorted());
    EXPECT_TRUE(dst.CaseSensitive());
    EXPECT_EQ(dst.Duplicates(), dupAccept);
    EXPECT_EQ(dst.Delimiter(), u'|');
    EXPECT_EQ(dst.Objects(0), &obj);

    TStringList plain;
    plain.Add(u"z");
    // AddStrings appends src's items in src's order after "z".
    plain.AddStrings(&src);
    EXPECT_EQ(plain.CommaText(), u"z,a,b,c");
    EXPECT_FALSE(plain.Equals(&src));
    TStringList upper;
    upper.SetCommaText(u"A,B,C");
    // Equals compares the strings exactly, case included.
    EXPECT_FALSE(upper.Equals(&src)); // Equals compares exactly
    // A null source raises EConvertError.
    EXPECT_THROW(dst.Assign(nullptr), EConvertError);
}

TEST(TStringListTest, StreamsInEachEncodingWithByteOrderMarks) {
    const String text = u"caf\u00E9\r\n\u20AC1\r\n";
    struct Case {
        const TEncoding* enc;
        TBytes head; // the first bytes written
    } cases[] = {
        {TEncoding::ANSI(), {'c', 'a', 'f', 0xE9}},
        {TEncoding::UTF8(), {0xEF, 0xBB, 0xBF, 'c'}},
        {TEncoding::Unicode(), {0xFF, 0xFE, 'c', 0}},
        {TEncoding::BigEndianUnicode(), {0xFE, 0xFF, 0, 'c'}},
    };
    // Each case saves the same text, checks the first bytes written, and reloads with no encoding
    // named. Detection must then restore both the text and the encoding kind, and a resave must
    // give identical bytes.
    for (const Case& c : cases) {
        TStringList out;
        out.SetText(text);
        TBytesStream s;
        out.SaveToStream(&s, c.enc);
        ASSERT_GE(s.Bytes().size(), c.head.size());
        EXPECT_EQ(TBytes(s.Bytes().begin(), s.Bytes().begin() + c.head.size()), c.head) << c.enc->Kind();
        s.SetPosition(0);
        TStringList in;
        in.LoadFromStream(&s); // the mark (or its absence) picks the encoding
        EXPECT_EQ(in.Text(), text);
        EXPECT_EQ(in.Encoding()->Kind(), c.enc->Kind());
        // Saving again without naming an encoding keeps the one found.
        TBytesStream again;
        in.SaveToStream(&again);
        EXPECT_EQ(again.Bytes(), s.Bytes());
    }

    TStringList l;
    l.Add(u"\u00E9");
    l.SetWriteBOM(false);
    TBytesStream s;
    l.SaveToStream(&s, TEncoding::UTF8());
    EXPECT_EQ(s.Bytes(), (TBytes{0xC3, 0xA9, '\r', '\n'}));
    s.SetPosition(0);
    TStringList asUtf8;
    asUtf8.LoadFromStream(&s, TEncoding::UTF8());
    EXPECT_EQ(asUtf8[0], u"\u00E9");
    s.SetPosition(0);
    TStringList asAnsi; // no mark: the default encoding reads the bytes
    asAnsi.LoadFromStream(&s);
    EXPECT_EQ(asAnsi[0], u"\u00C3\u00A9");

    char tmpl[] = "/tmp/qoz_strings_XXXXXX";
    // mkdtemp needs a writable template and returns the new folder. It is removed at the end.
    std::filesystem::path dir = mkdtemp(tmpl);
    String name = Str((dir / "list.txt").string());
    TStringList f;
    f.SetCommaText(u"x,\u00FF");
    f.SaveToFile(name, TEncoding::Unicode());
    TStringList g;
    // No encoding is named, so the file's mark selects UTF-16 again.
    g.LoadFromFile(name);
    EXPECT_TRUE(g.Equals(&f));
    EXPECT_THROW(g.LoadFromFile(Str((dir / "missing.txt").string())), EFOpenError);
    std::filesystem::remove_all(dir);
}
