// TRegistry, TRegIniFile and TRegistryIniFile over the registry store.

#include "vcl/Registry.h"

#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test gets its own store file in a new temporary directory, so no registry state carries
// over between tests.
class RegClassesTest : public ::testing::Test {
protected:
    fs::path dir, file;
    void SetUp() override {
        char tmpl[] = "/tmp/qoz-regc-XXXXXX";
        // mkdtemp fills in the XXXXXX in place and returns null on failure.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / "registry.txt";
        SetRegistryStoreFile(Str(file.string()));
    }
    void TearDown() override {
        // The store is pointed at a file that is never written before the directory is deleted, so
        // registry.txt is no longer the store when it is removed.
        SetRegistryStoreFile(Str((dir / "unused.txt").string()));
        fs::remove_all(dir);
    }
    // Setting the same file again makes the store read it afresh. Tests use this after writing the
    // file directly or after a TRegistry has been destroyed.
    void Reload() { SetRegistryStoreFile(Str(file.string())); }
    // Opens the key through the raw API with read access only, so the check itself creates
    // nothing, and closes the handle when the key exists.
    static bool Exists(const Char* path) {
        HKEY h;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
        RegCloseKey(h);
        return true;
    }
};

std::vector<String> Lines(TStrings& s) {
    std::vector<String> out;
    for (Integer i = 0; i < s.Count(); ++i) out.push_back(s[i]);
    return out;
}

// Returns the message of an ERegistryException thrown by f, or a fixed marker when nothing is
// thrown. Other exception types pass through.
String MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return u"(no exception)";
}

TEST_F(RegClassesTest, RegistryKeysAndPaths) {
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);
    EXPECT_FALSE(reg.OpenKey(u"Software\\Acme", false));
    EXPECT_FALSE(reg.KeyExists(u"Software\\Acme"));
    EXPECT_FALSE(Exists(u"Software\\Acme")); // queries create nothing
    ASSERT_TRUE(reg.OpenKey(u"Software\\Acme", true));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Acme");
    ASSERT_TRUE(reg.OpenKey(u"App", true)); // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Acme\\App");
    EXPECT_TRUE(reg.CreateKey(u"Child\\Grandchild"));
    // Key names match regardless of case, and a leading backslash makes a path absolute from the
    // root key.
    EXPECT_TRUE(reg.KeyExists(u"child"));
    EXPECT_TRUE(reg.KeyExists(u"\\SOFTWARE\\acme\\app\\Child"));
    EXPECT_TRUE(reg.HasSubKeys());
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Acme", false)); // absolute
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Acme");
    TStringList names;
    reg.GetKeyNames(&names);
    EXPECT_EQ(Lines(names), (std::vector<String>{u"App"}));
    EXPECT_TRUE(reg.DeleteKey(u"App")); // with everything below it
    EXPECT_FALSE(Exists(u"Software\\Acme\\App\\Child"));
    // A second delete returns false because the key is gone.
    EXPECT_FALSE(reg.DeleteKey(u"App"));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_EQ(reg.CurrentPath(), u"");

    // A key made under the current user must not appear under HKEY_LOCAL_MACHINE.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists(u"Software\\Acme"));
    // Opening the root path read-only succeeds and sets Access to KEY_READ.
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\"));
    EXPECT_EQ(reg.Access(), KEY_READ);
}

TEST_F(RegClassesTest, RegistryTypedValuesPersist) {
    TDateTime when = EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 58, 0);
    Byte blob[] = {1, 2, 3, 0, 255};
    {
        TRegistry reg;
        // With lazy writing off, and reg destroyed at the closing brace, the values are expected
        // to be in the file before Reload.
        reg.SetLazyWrite(false);
        ASSERT_TRUE(reg.OpenKey(u"Software\\Types", true));
        reg.WriteString(u"S", Str("text ✓"));
        reg.WriteExpandString(u"E", u"%HOME%/x");
        reg.WriteInteger(u"I", -7);
        reg.WriteInt64(u"Q", -(1LL << 50));
        reg.WriteBool(u"B", true);
        reg.WriteFloat(u"F", 2.5);
        reg.WriteDateTime(u"D", when);
        reg.WriteBinaryData(u"Bin", blob, sizeof blob);
        reg.WriteString(u"Empty", u"");
    }
    Reload();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Types"));
    // Reading "s" finds "S" because value names match regardless of case.
    EXPECT_EQ(reg.ReadString(u"s"), Str("text ✓"));
    EXPECT_EQ(reg.ReadString(u"E"), u"%HOME%/x");
    EXPECT_EQ(reg.ReadInteger(u"I"), -7);
    EXPECT_EQ(reg.ReadInt64(u"Q"), -(1LL << 50));
    EXPECT_TRUE(reg.ReadBool(u"B"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat(u"F"), 2.5);
    EXPECT_DOUBLE_EQ(reg.ReadDateTime(u"D"), when);
    EXPECT_EQ(reg.ReadString(u"Empty"), u"");
    // A missing string reads as empty instead of raising.
    EXPECT_EQ(reg.ReadString(u"Missing"), u"");
    Byte back[8] = {};
    // The call returns 5, the stored size, even though the buffer holds 8.
    EXPECT_EQ(reg.ReadBinaryData(u"Bin", back, sizeof back), 5);
    EXPECT_EQ(std::memcmp(back, blob, 5), 0);

    // Sizes are in bytes. "text ✓" is 6 UTF-16 units plus a terminator, 7 * 2 = 14; "%HOME%/x" is
    // 9 * 2 = 18; the empty string is just the 2-byte terminator. Int64 reports rdUnknown, float
    // and date are 8 binary bytes, and a missing value gives -1.
    struct Case {
        const Char* name;
        TRegDataType type;
        Integer size;
    } cases[] = {
        {u"S", rdString, 14},    {u"E", rdExpandString, 18}, {u"I", rdInteger, 4}, {u"Q", rdUnknown, 8},
        {u"F", rdBinary, 8},     {u"D", rdBinary, 8},        {u"Bin", rdBinary, 5}, {u"Empty", rdString, 2},
        {u"Missing", rdUnknown, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.name));
        EXPECT_EQ(reg.GetDataType(c.name), c.type);
        EXPECT_EQ(reg.GetDataSize(c.name), c.size);
        EXPECT_EQ(reg.ValueExists(c.name), c.size >= 0);
    }
    TStringList names;
    reg.GetValueNames(&names);
    // The nine values are S, E, I, Q, B, F, D, Bin and Empty.
    EXPECT_EQ(names.Count(), 9);
}

TEST_F(RegClassesTest, RegistryErrors) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"Software\\Err", true));
    reg.WriteString(u"Str", u"x");
    reg.WriteInteger(u"Int", 1);
    Byte four[4] = {};
    reg.WriteBinaryData(u"Four", four, 4);
    struct Case {
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {[&] { reg.ReadInteger(u"Str"); }, "Invalid data type for 'Str'"},
        {[&] { reg.ReadString(u"Int"); }, "Invalid data type for 'Int'"},
        {[&] { reg.ReadFloat(u"Four"); }, "Invalid data type for 'Four'"},
        {[&] { reg.ReadBinaryData(u"Str", four, 4); }, "Invalid data type for 'Str'"},
        {[&] { reg.ReadInteger(u"Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { reg.ReadFloat(u"Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { reg.ReadBinaryData(u"Four", four, 2); }, "Failed to get data for 'Four'"},
    };
    // Each read with the wrong type, a missing name or a buffer smaller than the data raises, with
    // the value name in the message.
    for (const auto& c : cases) EXPECT_EQ(MessageOf(c.act), Str(c.message));

    // With the key reopened read-only, writes raise, DeleteValue returns false, and the value
    // stays as it was.
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Err"));
    EXPECT_EQ(MessageOf([&] { reg.WriteString(u"Str", u"y"); }), u"Failed to set data for 'Str'");
    EXPECT_FALSE(reg.DeleteValue(u"Str"));
    EXPECT_EQ(reg.ReadString(u"Str"), u"x");
    reg.CloseKey();
    // With no key open, a write raises instead of going anywhere.
    EXPECT_EQ(MessageOf([&] { reg.WriteInteger(u"NoKey", 1); }), u"Failed to set data for 'NoKey'");

    // A damaged store refuses, and the classes say so instead of carrying on.
    std::ofstream(file, std::ios::trunc) << "QOZREG 1\nkey 0 HKEY_CURRENT_USER\\X\n";
    // The file now holds contents the store refuses, and Reload makes the store read it.
    Reload();
    EXPECT_FALSE(reg.OpenKey(u"Software\\Err", false));
    EXPECT_EQ(MessageOf([&] { reg.CreateKey(u"\\Software\\New"); }), u"Failed to create key \\Software\\New");
}

TEST_F(RegClassesTest, RegIniFileSectionsAreSubkeys) {
    TRegIniFile ini(u"Software\\Acme\\IniApp");
    EXPECT_EQ(ini.FileName(), u"Software\\Acme\\IniApp");
    EXPECT_EQ(ini.CurrentPath(), u"Software\\Acme\\IniApp");
    ini.WriteString(u"Common", u"ListBoxData", u"abc");
    ini.WriteInteger(u"Common", u"Count", 12);
    ini.WriteBool(u"Form1", u"Visible", true);
    // An empty section writes to the IniApp key itself.
    ini.WriteString(u"", u"AtRoot", u"r");
    EXPECT_EQ(ini.CurrentPath(), u"Software\\Acme\\IniApp"); // sections do not move the key

    TRegistry raw;
    ASSERT_TRUE(raw.OpenKey(u"Software\\Acme\\IniApp\\Common", false));
    EXPECT_EQ(raw.ReadString(u"ListBoxData"), u"abc");
    EXPECT_EQ(raw.GetDataType(u"Count"), rdString); // integers are text here
    EXPECT_EQ(raw.ReadString(u"Count"), u"12");
    raw.WriteInteger(u"Dword", 99);
    ASSERT_TRUE(raw.OpenKey(u"\\Software\\Acme\\IniApp", false));
    EXPECT_EQ(raw.ReadString(u"AtRoot"), u"r");

    EXPECT_EQ(ini.ReadString(u"common", u"LISTBOXDATA", u""), u"abc");
    EXPECT_EQ(ini.ReadInteger(u"Common", u"Count", 0), 12);
    // ReadInteger accepts both the text "12" and the DWORD 99 written through raw. Text that is
    // not a number gives the default, -5.
    EXPECT_EQ(ini.ReadInteger(u"Common", u"Dword", 0), 99);
    EXPECT_EQ(ini.ReadInteger(u"Common", u"ListBoxData", -5), -5);
    EXPECT_TRUE(ini.ReadBool(u"Form1", u"Visible", false));
    EXPECT_EQ(ini.ReadString(u"Nowhere", u"x", u"dflt"), u"dflt");
    // Reading a missing section creates no key for it.
    EXPECT_FALSE(Exists(u"Software\\Acme\\IniApp\\Nowhere"));

    TStringList list;
    ini.ReadSections(&list);
    // Sections and values come back in the order they were written, with Dword added through raw.
    EXPECT_EQ(Lines(list), (std::vector<String>{u"Common", u"Form1"}));
    ini.ReadSection(u"Common", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{u"ListBoxData", u"Count", u"Dword"}));
    ini.ReadSectionValues(u"Common", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{u"ListBoxData=abc", u"Count=12", u"Dword=99"}));
    ini.DeleteKey(u"Common", u"Count");
    EXPECT_EQ(ini.ReadString(u"Common", u"Count", u"gone"), u"gone");
    ini.EraseSection(u"Form1");
    EXPECT_FALSE(Exists(u"Software\\Acme\\IniApp\\Form1"));
    ini.ReadSection(u"Form1", &list);
    EXPECT_EQ(list.Count(), 0);

    // Read-only access: reads work, writes fail loudly.
    TRegIniFile ro(u"Software\\Acme\\IniApp", KEY_READ);
    EXPECT_EQ(ro.ReadString(u"Common", u"ListBoxData", u""), u"abc");
    EXPECT_THROW(ro.WriteString(u"Common", u"ListBoxData", u"new"), ERegistryException);
    // A new section is refused as well, so read-only access creates no key.
    EXPECT_THROW(ro.WriteString(u"NewSection", u"k", u"v"), ERegistryException);
    EXPECT_EQ(ini.ReadString(u"Common", u"ListBoxData", u""), u"abc");
}

TEST_F(RegClassesTest, RegIniFileWithoutItsKeyTouchesNothingElse) {
    std::ofstream(file, std::ios::trunc) << "damaged\n";
    Reload();
    TRegIniFile ini(u"Software\\Acme\\Broken");
    // The constructor could not open its key, so CurrentKey is null, reads return their defaults
    // and writes raise.
    EXPECT_EQ(ini.CurrentKey(), nullptr);
    EXPECT_EQ(ini.ReadString(u"Common", u"x", u"d"), u"d");
    EXPECT_THROW(ini.WriteString(u"Common", u"x", u"v"), ERegistryException);
    fs::remove(file);
    Reload();
    // Writing with no key of its own must not land under the root key.
    EXPECT_THROW(ini.WriteString(u"Common", u"x", u"v"), ERegistryException);
    // A section write with no key of its own would have gone to HKEY_CURRENT_USER\Common, which
    // Exists checks.
    EXPECT_FALSE(Exists(u"Common"));
}

TEST_F(RegClassesTest, RegistryIniFileAsCustomIniFile) {
    // The object is used through the TCustomIniFile base, so its overrides are what run.
    std::unique_ptr<TCustomIniFile> ini = std::make_unique<TRegistryIniFile>(u"Software\\Acme\\Custom");
    TDateTime day = EncodeDate(2020, 1, 2);
    ini->WriteInteger(u"S", u"Int", 5);
    ini->WriteBool(u"S", u"Bool", true);
    ini->WriteFloat(u"S", u"Float", 0.125);
    ini->WriteDate(u"S", u"Date", day);
    ini->WriteString(u"S", u"Text", u"t");
    Byte blob[] = {9, 8, 7};
    TBytesStream in(TBytes(blob, blob + 3));
    ini->WriteBinaryStream(u"S", u"Blob", &in);

    TRegistry raw;
    ASSERT_TRUE(raw.OpenKey(u"Software\\Acme\\Custom\\S", false));
    // Unlike TRegIniFile, integers are stored as DWORD, and floats and dates as 8-byte binary.
    EXPECT_EQ(raw.GetDataType(u"Int"), rdInteger);
    EXPECT_EQ(raw.GetDataType(u"Float"), rdBinary);
    EXPECT_EQ(raw.GetDataSize(u"Date"), 8);
    EXPECT_EQ(raw.GetDataType(u"Blob"), rdBinary);
    // Values that are text already stay text.
    raw.WriteString(u"TextInt", u"1");
    raw.WriteString(u"TextFloat", u"1.5");
    // Values that are already text keep their type, so 77 and 4.5 are written as strings.
    ini->WriteInteger(u"S", u"TextInt", 77);
    ini->WriteFloat(u"S", u"TextFloat", 4.5);
    EXPECT_EQ(raw.GetDataType(u"TextInt"), rdString);
    EXPECT_EQ(raw.ReadString(u"TextFloat"), u"4.5");

    EXPECT_EQ(ini->ReadInteger(u"S", u"Int", 0), 5);
    EXPECT_EQ(ini->ReadInteger(u"S", u"TextInt", 0), 77);
    EXPECT_TRUE(ini->ReadBool(u"S", u"Bool", false));
    EXPECT_DOUBLE_EQ(ini->ReadFloat(u"S", u"Float", 0), 0.125);
    EXPECT_DOUBLE_EQ(ini->ReadFloat(u"S", u"TextFloat", 0), 4.5);
    EXPECT_DOUBLE_EQ(ini->ReadDate(u"S", u"Date", 0), day);
    EXPECT_DOUBLE_EQ(ini->ReadFloat(u"S", u"Missing", -1), -1);
    TMemoryStream out;
    // The return value is the number of bytes copied, and 0 for a missing value.
    EXPECT_EQ(ini->ReadBinaryStream(u"S", u"Blob", &out), 3);
    EXPECT_EQ(out.Size(), 3);
    EXPECT_EQ(ini->ReadBinaryStream(u"S", u"Missing", &out), 0);

    // Section and value names match regardless of case, and these checks create no key.
    EXPECT_TRUE(ini->SectionExists(u"s"));
    EXPECT_FALSE(ini->SectionExists(u"Other"));
    EXPECT_TRUE(ini->ValueExists(u"S", u"int"));
    EXPECT_FALSE(ini->ValueExists(u"Other", u"Int"));
    EXPECT_FALSE(Exists(u"Software\\Acme\\Custom\\Other"));
    TStringList list;
    ini->ReadSections(&list);
    EXPECT_EQ(Lines(list), (std::vector<String>{u"S"}));
    ini->EraseSection(u"S");
    EXPECT_FALSE(ini->SectionExists(u"S"));
    ini->UpdateFile();
}

} // namespace
