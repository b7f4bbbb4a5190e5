// INI files: typed values, the file layout TIniFile keeps, TMemIniFile's life cycle, encodings.

#include "vcl/IniFiles.h"

#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Fixture giving each test an empty temporary directory with an INI path inside it that does not
// exist yet; TearDown removes the whole directory, so no test sees another test's file.
class IniTest : public ::testing::Test {
protected:
    fs::path dir;
    String file;
    void SetUp() override {
        // mkdtemp creates the directory and overwrites the XXXXXX in tmpl, so tmpl then holds the
        // real path.
        char tmpl[] = "/tmp/qoz-ini-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = Str((dir / "test.ini").string());
    }
    void TearDown() override { fs::remove_all(dir); }
    // Raw file bytes, used to check layout, line ends and encoding exactly.
    std::string ReadBytes() {
        std::ifstream in(UTF8Encode(file), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void WriteBytes(const std::string& b) { std::ofstream(UTF8Encode(file), std::ios::binary | std::ios::trunc) << b; }
};

// Both classes behind one face: a TMemIniFile is saved after each write and reopened for reads,
// so both go through the file.
struct Kind {
    const char* name;
    // Factory that opens the given path as one of the two classes, so each test body runs once per
    // class.
    std::function<std::unique_ptr<TCustomIniFile>(const String&)> open;
};
const Kind kinds[] = {
    {"TIniFile", [](const String& f) { return std::make_unique<TIniFile>(f); }},
    {"TMemIniFile", [](const String& f) { return std::make_unique<TMemIniFile>(f); }},
};

// Copies a TStrings into a vector so gtest can compare and print all the lines at once.
std::vector<String> Lines(TStrings& s) {
    std::vector<String> out;
    for (Integer i = 0; i < s.Count(); ++i) out.push_back(s[i]);
    return out;
}

TEST_F(IniTest, TypedValuesRoundTrip) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Each kind starts with no file, so the second pass cannot read values left by the first.
        fs::remove(UTF8Encode(file));
        TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0);
        TBytes blob = {0x00, 0xFF, 0x10, 0xAB};
        {
            auto ini = k.open(file);
            ini->WriteString(u"Main", u"Name", Str("Grüße, world"));
            ini->WriteInteger(u"Main", u"Count", -42);
            ini->WriteInt64(u"Main", u"Big", 1LL << 40);
            ini->WriteBool(u"Main", u"On", true);
            ini->WriteBool(u"Main", u"Off", false);
            ini->WriteFloat(u"Numbers", u"Pi", 3.25);
            ini->WriteDate(u"Numbers", u"Day", when);
            ini->WriteDateTime(u"Numbers", u"Stamp", when);
            ini->WriteTime(u"Numbers", u"At", when);
            TBytesStream bs(blob);
            ini->WriteBinaryStream(u"Numbers", u"Blob", &bs);
            ini->UpdateFile();
        }
        auto ini = k.open(file);
        // By default, section and key names match regardless of case.
        EXPECT_EQ(ini->ReadString(u"main", u"NAME", u""), Str("Grüße, world"));
        EXPECT_EQ(ini->ReadInteger(u"Main", u"Count", 0), -42);
        EXPECT_EQ(ini->ReadInt64(u"Main", u"Big", 0), 1LL << 40);
        EXPECT_TRUE(ini->ReadBool(u"Main", u"On", false));
        EXPECT_FALSE(ini->ReadBool(u"Main", u"Off", true));
        EXPECT_EQ(ini->ReadString(u"Main", u"On", u""), u"1");
        EXPECT_DOUBLE_EQ(ini->ReadFloat(u"Numbers", u"Pi", 0), 3.25);
        EXPECT_DOUBLE_EQ(ini->ReadDate(u"Numbers", u"Day", 0), EncodeDate(2024, 2, 29));
        EXPECT_NEAR(ini->ReadDateTime(u"Numbers", u"Stamp", 0), when, 1e-8);
        // ReadTime returns only the fraction of the day, here 13:45:30.
        EXPECT_NEAR(ini->ReadTime(u"Numbers", u"At", 0), std::fmod(when, 1.0), 1e-8);
        // Binary data is stored as two upper-case hex digits per byte.
        EXPECT_EQ(ini->ReadString(u"Numbers", u"Blob", u""), u"00FF10AB");
        TMemoryStream ms;
        // ms already holds 2 bytes. The 4 bytes read go after them, Position stays at 2, and Size
        // becomes 2 + 4 = 6.
        ms.WriteBuffer("xy", 2);
        EXPECT_EQ(ini->ReadBinaryStream(u"Numbers", u"Blob", &ms), 4);
        EXPECT_EQ(ms.Position(), 2); // at the start of what was read
        EXPECT_EQ(ms.Size(), 6);
        // Missing values give the defaults.
        EXPECT_EQ(ini->ReadString(u"Nope", u"Name", u"dflt"), u"dflt");
        EXPECT_EQ(ini->ReadInteger(u"Main", u"Nope", 7), 7);
        EXPECT_DOUBLE_EQ(ini->ReadDate(u"Main", u"Name", 5.0), 5.0); // unreadable text
        EXPECT_EQ(ini->ReadBinaryStream(u"Main", u"Nope", &ms), 0);
    }
}

TEST_F(IniTest, NumberAndBooleanForms) {
    WriteBytes("[N]\ndec=42\ndollar=$1F\nhex=0x1F\nHEX=0X1f\nspaced =  7  \nneg=-3\nword=abc\nmixed=12abc\n"
               "empty=\ntwo=2\nyes=yes\nfloat=1.5e3\n");
    // Expected integer and boolean for each key, with -1 and false as the defaults. $, 0x and 0X
    // all mark hex, so 1F gives 31, and spaces around a value are trimmed. Trailing letters, an
    // empty value or "yes" cannot be read, so the default comes back. Any non-zero number reads as
    // true.
    struct Case {
        const Char* ident;
        Integer asInt;
        bool asBool;
    } cases[] = {
        {u"dec", 42, true},  {u"dollar", 31, true}, {u"hex", 31, true},    {u"HEX", 31, true},
        {u"spaced", 7, true}, {u"neg", -3, true},   {u"word", -1, false},  {u"mixed", -1, false},
        {u"empty", -1, false}, {u"two", 2, true},   {u"yes", -1, false},   {u"missing", -1, false},
    };
    for (const Kind& k : kinds) {
        auto ini = k.open(file);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(k.name) + " " + UTF8Encode(c.ident));
            EXPECT_EQ(ini->ReadInteger(u"N", c.ident, -1), c.asInt);
            EXPECT_EQ(ini->ReadBool(u"N", c.ident, false), c.asBool);
        }
        // 1.5e3 reads as 1500, while "abc" cannot be read and gives the default.
        EXPECT_DOUBLE_EQ(ini->ReadFloat(u"N", u"float", 0), 1500.0);
        EXPECT_DOUBLE_EQ(ini->ReadFloat(u"N", u"word", -2.0), -2.0);
    }
}

TEST_F(IniTest, SectionsAndKeys) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // The file is rewritten on each pass because the first pass changes it.
        WriteBytes("; header comment\n[First]\na=1\nB=2\n\n[Second]\nx=9\n[Empty]\n");
        auto ini = k.open(file);
        TStringList list;
        ini->ReadSections(&list);
        EXPECT_EQ(Lines(list), (std::vector<String>{u"First", u"Second", u"Empty"}));
        // Each Read call empties the list before filling it, so earlier contents never mix in.
        ini->ReadSection(u"FIRST", &list);
        EXPECT_EQ(Lines(list), (std::vector<String>{u"a", u"B"}));
        ini->ReadSectionValues(u"first", &list);
        EXPECT_EQ(Lines(list), (std::vector<String>{u"a=1", u"B=2"}));
        ini->ReadSection(u"Missing", &list);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_TRUE(ini->SectionExists(u"second"));
        // A header with no keys still counts as an existing section.
        EXPECT_TRUE(ini->SectionExists(u"Empty"));
        EXPECT_FALSE(ini->SectionExists(u"Missing"));
        EXPECT_TRUE(ini->ValueExists(u"First", u"b"));
        EXPECT_FALSE(ini->ValueExists(u"First", u"x"));

        ini->WriteString(u"FIRST", u"a", u"one"); // replaces, whatever the section's case
        ini->DeleteKey(u"first", u"b");
        ini->EraseSection(u"SECOND");
        ini->DeleteKey(u"Missing", u"a"); // nothing to do, no error
        ini->UpdateFile();
        // The file is reopened, replacing the old object, to show the changes were written.
        ini = k.open(file);
        ini->ReadSectionValues(u"First", &list);
        EXPECT_EQ(Lines(list), (std::vector<String>{u"a=one"}));
        EXPECT_FALSE(ini->SectionExists(u"Second"));
        EXPECT_EQ(ini->ReadString(u"Second", u"x", u"gone"), u"gone");
    }
}

TEST_F(IniTest, IniFileKeepsTheRestOfTheFile) {
    // LF line ends and a UTF-8 byte-order mark are kept; comments and blank lines stay put.
    WriteBytes("\xEF\xBB\xBF; settings\n[Window]\n; size\nWidth = 640\n\n; trailing comment\n[Other]\nk=v\n");
    // TIniFile writes through to the file on every call, so ReadBytes sees each change with no
    // UpdateFile.
    TIniFile ini(file);
    // An existing key is rewritten in place without the spaces around '='. A new key goes after
    // the section's last key, before its blank line, and a new section is appended at the end.
    ini.WriteString(u"Window", u"Height", Str("480 ✓"));
    ini.WriteString(u"window", u"WIDTH", u"800");
    ini.WriteString(u"New", u"Key", u"Value");
    EXPECT_EQ(ReadBytes(), "\xEF\xBB\xBF; settings\n[Window]\n; size\nWidth=800\nHeight=480 \xE2\x9C\x93\n\n"
                           "; trailing comment\n[Other]\nk=v\n[New]\nKey=Value\n");
    // Erasing takes the header, keys, comments and blank lines up to the next header, including
    // the comment just above [Other].
    ini.EraseSection(u"Window");
    EXPECT_EQ(ReadBytes(), "\xEF\xBB\xBF; settings\n[Other]\nk=v\n[New]\nKey=Value\n");

    // A new file is ANSI with CR LF; characters outside the code page become '?'.
    fs::remove(UTF8Encode(file));
    ini.WriteString(u"S", u"K", Str("café ✓"));
    // é is stored as a single byte and ✓ as '?', and reading gives the '?' back.
    EXPECT_EQ(ReadBytes(), "[S]\r\nK=caf\xE9 ?\r\n");
    EXPECT_EQ(ini.ReadString(u"S", u"K", u""), Str("café ?"));

    // UTF-16 with its mark is read and written as such.
    std::string utf16 = "\xFF\xFE";
    // Builds UTF-16 by following each ASCII byte with a zero byte after the mark.
    for (char c : std::string("[S]\r\nK=v\r\n")) utf16 += c, utf16 += '\0';
    WriteBytes(utf16);
    EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"v");
    // Writing back keeps UTF-16, the mark and the CR LF line ends.
    ini.WriteString(u"S", u"K", u"w");
    std::string expect = "\xFF\xFE";
    for (char c : std::string("[S]\r\nK=w\r\n")) expect += c, expect += '\0';
    EXPECT_EQ(ReadBytes(), expect);
}

// Each case would split a line, break a header, or make the key read as an '=', a section or a
// comment.
TEST_F(IniTest, WritesThatWouldNotReadBackAreRefused) {
    WriteBytes("[S]\nk=v\n");
    struct Case {
        String section, ident, value;
    } cases[] = {
        {u"S", u"k", u"two\nlines"}, {u"S", u"k", u"cr\rhere"}, {u"S\n[X]", u"k", u"v"},
        {u"S]", u"k", u"v"},         {u"S", u"a=b", u"v"},      {u"S", u"[k]", u"v"},
        {u"S", u";k", u"v"},
    };
    for (const Kind& k : kinds) {
        auto ini = k.open(file);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(k.name) + " " + UTF8Encode(c.section + u"|" + c.ident + u"|" + c.value));
            EXPECT_THROW(ini->WriteString(c.section, c.ident, c.value), EIniFileException);
        }
        // After the refused writes the file still holds k=v unchanged.
        ini->UpdateFile();
        EXPECT_EQ(ini->ReadString(u"S", u"k", u""), u"v");
    }
    // The directory does not exist, so writing throws while reading quietly returns the default.
    TIniFile nowhere(Str((dir / "no" / "such" / "dir.ini").string()));
    EXPECT_THROW(nowhere.WriteString(u"S", u"k", u"v"), EIniFileException);
    EXPECT_EQ(nowhere.ReadString(u"S", u"k", u"d"), u"d");
}

TEST_F(IniTest, MemIniFileLifeCycle) {
    // On load, spaces around keys and values are trimmed, and a line without '=' is kept.
    WriteBytes("; dropped comment\n[A]\n  key  =  spaced value  \nno equals sign\n\n[B]\nx=1\n");
    {
        TMemIniFile mem(file);
        EXPECT_EQ(mem.ReadString(u"A", u"key", u""), u"spaced value");
        mem.WriteString(u"A", u"new", u"n");
        // Destroying without UpdateFile writes nothing.
    }
    // The comment is still the first line, so the file was not rewritten.
    EXPECT_EQ(ReadBytes().substr(0, 17), "; dropped comment");

    // With UTF-8 given, UpdateFile writes a UTF-8 mark and CR LF line ends, as the expected bytes
    // below show.
    TMemIniFile mem(file, TEncoding::UTF8());
    mem.WriteString(u"B", u"u", Str("✓"));
    TStringList list;
    // The lines as held in memory: the comment was dropped on load, while the blank line and the
    // line without '=' remain. The new key follows x=1.
    mem.GetStrings(&list);
    EXPECT_EQ(Lines(list), (std::vector<String>{u"[A]", u"key=spaced value", u"no equals sign", u"", u"[B]", u"x=1",
                                                Str("u=✓"), u""}));
    // ReadSectionValues includes the line without '=', but ReadSection lists only lines that have
    // a key.
    mem.ReadSectionValues(u"A", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{u"key=spaced value", u"no equals sign"}));
    mem.ReadSection(u"A", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{u"key"}));
    mem.UpdateFile();
    EXPECT_EQ(ReadBytes(), "\xEF\xBB\xBF[A]\r\nkey=spaced value\r\nno equals sign\r\n\r\n[B]\r\nx=1\r\nu=\xE2\x9C\x93\r\n\r\n");

    // A file with a byte-order mark is written back in its encoding without being told.
    TMemIniFile detected(file);
    EXPECT_EQ(detected.ReadString(u"B", u"u", u""), Str("✓"));
    detected.WriteString(u"B", u"x", u"2");
    detected.UpdateFile();
    // Reading with UTF-8 given still yields ✓, so the write used the detected encoding.
    EXPECT_EQ(TMemIniFile(file, TEncoding::UTF8()).ReadString(u"B", u"u", u""), Str("✓"));

    // SetStrings replaces everything; Clear empties; Rename with and without reload.
    list.Clear();
    // SetStrings trims values and drops the comment, and it treats [z] as the same section as [Z].
    for (const Char* l : {u"[Z]", u" z = 26 ", u"; c", u"[z]", u"more=1"}) list.Add(l);
    mem.SetStrings(&list);
    mem.ReadSections(&list);
    EXPECT_EQ(Lines(list), (std::vector<String>{u"Z"})); // a repeated header joins the first
    EXPECT_EQ(mem.ReadString(u"Z", u"more", u""), u"1");
    EXPECT_EQ(mem.ReadString(u"Z", u"z", u""), u"26");
    String other = Str((dir / "other.ini").string());
    // Rename with false only changes the target name and keeps the contents in memory; UpdateFile
    // then writes them to other.ini.
    mem.Rename(other, false);
    EXPECT_EQ(mem.FileName(), other);
    EXPECT_EQ(mem.ReadString(u"Z", u"z", u""), u"26");
    mem.UpdateFile();
    // Rename with true reloads from the new name, so Z is gone and B comes from the earlier save.
    mem.Rename(file, true);
    EXPECT_EQ(mem.ReadString(u"Z", u"z", u"-"), u"-");
    EXPECT_EQ(mem.ReadString(u"B", u"x", u""), u"2");
    mem.Clear();
    mem.ReadSections(&list);
    EXPECT_EQ(list.Count(), 0);
    // Clear affected memory only, and other.ini still gives the value when looked up with
    // different case.
    EXPECT_EQ(TMemIniFile(other).ReadString(u"z", u"Z", u""), u"26");

    // Case-sensitive lookups tell names apart.
    TMemIniFile cs(other, nullptr, true);
    // The third argument turns on case sensitivity, so z and Z are different sections and
    // different keys.
    EXPECT_TRUE(cs.CaseSensitive());
    EXPECT_EQ(cs.ReadString(u"z", u"z", u"none"), u"none");
    cs.WriteString(u"Z", u"Z", u"upper");
    EXPECT_EQ(cs.ReadString(u"Z", u"z", u""), u"26");
    EXPECT_EQ(cs.ReadString(u"Z", u"Z", u""), u"upper");
}

TEST_F(IniTest, OddBytesLoadWithoutHarm) {
    // Explicit lengths keep embedded NUL bytes. The loop only checks that loading, listing and
    // reading each finish without throwing or crashing.
    const std::string cases[] = {
        std::string("\xEF\xBB\xBF[S]\nk=\xFF\xFE\xC3\n", 14), // a UTF-8 mark over invalid UTF-8
        std::string("\xFF\xFE[\0S\0]\0\n", 9),               // UTF-16 cut in the middle of a unit
        std::string("[S\n=\n[]\n]\n[S]]\nk\0=v\n", 20),       // broken headers, a NUL
        std::string("\r\r\n\n[S]\rk=v\r", 13),                 // bare CRs as line ends
    };
    for (const std::string& c : cases) {
        WriteBytes(c);
        TMemIniFile mem(file);
        TStringList list;
        mem.ReadSections(&list);
        mem.GetStrings(&list);
        TIniFile ini(file);
        ini.ReadSections(&list);
        (void)ini.ReadString(u"S", u"k", u"");
    }
    // Bare CRs and CR LF both end lines, so both classes find k=v under [S].
    WriteBytes("\r\r\n\n[S]\rk=v\r");
    EXPECT_EQ(TIniFile(file).ReadString(u"S", u"k", u""), u"v");
    EXPECT_EQ(TMemIniFile(file).ReadString(u"S", u"k", u""), u"v");
}

} // namespace
