// The registry store: Reg* semantics, persistence, and damaged store files.

#include "win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder from mkdtemp. The store is pointed at cfg/registry.txt inside it,
// and the cfg folder does not exist yet.
class RegistryTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path file;

    void SetUp() override {
        char tmpl[] = "/tmp/qoz-reg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / "cfg" / "registry.txt";
        SetRegistryStoreFile(Str(file.string()));
    }
    // The store is pointed at a file that is never written, then the temporary folder is removed
    // with everything the test left in it.
    void TearDown() override {
        SetRegistryStoreFile(Str((dir / "unused.txt").string()));
        fs::remove_all(dir);
    }
    // Forgets the memory tree and rereads the file, as a fresh process would.
    void Reload() { SetRegistryStoreFile(Str(file.string())); }

    std::string ReadFile() {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The cfg folder may not exist yet, and trunc replaces any earlier content completely.
    void WriteFile(const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The helper uses EXPECT because gtest ASSERT macros only work in functions that return void.
    // On failure it returns nullptr.
    HKEY Create(HKEY root, const Char* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disp = nullptr) {
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, sam, nullptr, &h, disp), ERROR_SUCCESS);
        return h;
    }
};

// Each int is narrowed to one byte, so callers pass values from 0 to 255.
TBytes Bytes(std::initializer_list<int> b) {
    TBytes out;
    for (int x : b) out.push_back(Byte(x));
    return out;
}
// Writes UTF-16 code units low byte first. The two zero bytes of the terminator are counted in the
// size, as REG_SZ data normally is.
TBytes Utf16(const String& s, bool terminator = true) {
    TBytes out;
    for (Char c : s) {
        out.push_back(Byte(c & 0xFF));
        out.push_back(Byte(c >> 8));
    }
    if (terminator) out.insert(out.end(), {0, 0});
    return out;
}

TEST_F(RegistryTest, RootHandlesHaveThePlatformValues) {
    EXPECT_EQ(DWORD(reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT)), 0x80000000u);
    EXPECT_EQ(DWORD(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER)), 0x80000001u);
    EXPECT_EQ(DWORD(reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE)), 0x80000002u);
    EXPECT_EQ(DWORD(reinterpret_cast<ULONG_PTR>(HKEY_USERS)), 0x80000003u);
    EXPECT_EQ(DWORD(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_CONFIG)), 0x80000005u);
    // A root built from the unsigned 32-bit value addresses the same tree.
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Acme");
    RegCloseKey(h);
    // The root value is zero-extended into the pointer width. It opens the key created through
    // HKEY_CURRENT_USER, even with the path in another case.
    HKEY zeroExtended = reinterpret_cast<HKEY>(ULONG_PTR(0x80000001u));
    EXPECT_EQ(RegOpenKeyEx(zeroExtended, u"software\\ACME", 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
    // HKEY_LOCAL_MACHINE is a separate tree, so the key made under the current user is not found
    // there.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Acme", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, CreateOpenAndCaseInsensitiveNames) {
    DWORD disp = 0;
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Acme\\App", KEY_ALL_ACCESS, &disp);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(h);
    // Differences in case and a trailing backslash still open the key created above.
    h = Create(HKEY_CURRENT_USER, u"SOFTWARE\\acme\\app\\", KEY_ALL_ACCESS, &disp);
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    DWORD v = 42;
    ASSERT_EQ(RegSetValueEx(h, u"Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    RegCloseKey(h);

    // Opening a missing key fails and does not create it.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Acme\\Missing", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    // On failure the handle output is set to nullptr.
    EXPECT_EQ(h, nullptr);
    HKEY parent;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Acme", 0, KEY_READ, &parent), ERROR_SUCCESS);
    DWORD subkeys = 99;
    ASSERT_EQ(RegQueryInfoKey(parent, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // The only subkey is App, which shows that the failed open did not create Missing.
    EXPECT_EQ(subkeys, 1u);

    // Relative open through a handle, value name in another case.
    ASSERT_EQ(RegOpenKeyEx(parent, u"APP", 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD type = 0, got = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(h, u"COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, 42u);
    EXPECT_EQ(RegQueryValueEx(h, u"Nope", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);
    RegCloseKey(parent);
    // Closing the same handle twice fails, while closing a predefined root handle succeeds.
    EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TypedValuesSurviveTheStoreFile) {
    struct Case {
        String name;
        DWORD type;
        TBytes data;
    } cases[] = {
        {u"", REG_SZ, Utf16(u"default value")},
        {u"Text", REG_SZ, Utf16(Str("Grüße \"quoted\" 100% @home #1"))},
        {u"Empty text", REG_SZ, Utf16(u"")},
        {u"Path", REG_EXPAND_SZ, Utf16(u"%HOME%\\dir")},
        {u"Lines", REG_MULTI_SZ, Utf16(String(u"one\0two\0", 8))},
        {u"Dword", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})},
        {u"Qword", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 0xFF})},
        {u"Blob", REG_BINARY, Bytes({0, 0xFF, 0x10, 0x0A, 0x0D})},
        {u"Nothing", REG_NONE, {}},
        {u"Odd SZ", REG_SZ, Bytes({0x41, 0x00, 0x42})},         // not well-formed text: kept byte for byte
        {u"Short dword", REG_DWORD, Bytes({1, 2})},             // wrong size for its type: kept as is
        {u"Unterminated", REG_SZ, Utf16(u"abc", false)},
        {u"line\nbreak\\and space", REG_BINARY, Bytes({7})},
        {String(u"lone\xD800surrogate"), REG_SZ, Utf16(String(u"x\xDC00y"))},
    };
    // The cases cover every value type, the default (empty-named) value, and data that does not
    // match its type. Utf16("abc", false) is 6 bytes with no terminator. The multi-string
    // "one\0two\0" plus a terminator is 18 bytes.
    HKEY h = Create(HKEY_CURRENT_USER, Str("Software\\Ünïcode key\\with space").c_str());
    for (const auto& c : cases)
        ASSERT_EQ(RegSetValueEx(h, c.name.c_str(), 0, c.type, c.data.data(), DWORD(c.data.size())), ERROR_SUCCESS);
    RegCloseKey(h);

    // Rereading the file proves that every value and key name came back from the store file, not
    // from memory.
    Reload();
    ASSERT_EQ(GetRegistryStoreError(), u"");
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, Str("software\\ÜNÏCODE KEY\\WITH SPACE").c_str(), 0, KEY_READ, &h),
              ERROR_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.name));
        DWORD type = 1234, size = 0;
        ASSERT_EQ(RegQueryValueEx(h, c.name.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.data.size());
        // One spare byte is prefilled with 0xCC. The resize keeps only the bytes the call
        // reported.
        TBytes got(size + 1, 0xCC);
        ASSERT_EQ(RegQueryValueEx(h, c.name.c_str(), nullptr, &type, got.data(), &size), ERROR_SUCCESS);
        got.resize(size);
        EXPECT_EQ(got, c.data);
    }
    // Values enumerate in creation order.
    for (DWORD i = 0; i < std::size(cases); ++i) {
        Char name[64];
        DWORD cch = 64;
        ASSERT_EQ(RegEnumValue(h, i, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(String(name, cch), cases[i].name);
    }
    RegCloseKey(h);
    // The text form keeps plain strings and numbers readable.
    std::string text = ReadFile();
    // The '%' signs are written as %25 and the backslash as %5c. The DWORD bytes 78 56 34 12 read
    // little-endian as 0x12345678, which is 305419896.
    EXPECT_NE(text.find("str:%25HOME%25%5cdir"), std::string::npos) << text;
    EXPECT_NE(text.find("u32:305419896"), std::string::npos) << text;
}

TEST_F(RegistryTest, BufferSizeProtocol) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Sizes");
    TBytes data = Utf16(u"hello");
    ASSERT_EQ(RegSetValueEx(h, u"S", 0, REG_SZ, data.data(), DWORD(data.size())), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(h, u"S", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // "hello" and its terminator are 6 units of 2 bytes, so 12.
    EXPECT_EQ(size, 12u);
    Byte buf[12];
    size = 4;
    // A buffer that is too small fails with ERROR_MORE_DATA and sets size to the 12 bytes needed.
    EXPECT_EQ(RegQueryValueEx(h, u"S", nullptr, nullptr, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(RegQueryValueEx(h, u"S", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
    size = 12;
    EXPECT_EQ(RegQueryValueEx(h, u"S", nullptr, nullptr, buf, &size), ERROR_SUCCESS);

    HKEY sub = Create(h, u"LongerSubkeyName");
    RegCloseKey(sub);
    Char name[8];
    // "LongerSubkeyName" is 16 characters.
    DWORD cch = 8; // too small for 16 characters and the terminator
    EXPECT_EQ(RegEnumKeyEx(h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // Index 1 is past the single subkey, and for values past the single value "S".
    EXPECT_EQ(RegEnumKeyEx(h, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValue(h, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(h);
}

TEST_F(RegistryTest, AccessRightsAreEnforced) {
    HKEY w = Create(HKEY_CURRENT_USER, u"Software\\Rights");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueEx(w, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    RegCloseKey(w);

    HKEY r;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_READ, &r), ERROR_SUCCESS);
    // A KEY_READ handle cannot set or delete values or create subkeys. The failed create leaves no
    // New key behind.
    EXPECT_EQ(RegSetValueEx(r, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(r, u"V"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(r, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyEx(r, u"New", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueEx(r, u"V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(r);

    HKEY wo;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_SET_VALUE, &wo), ERROR_SUCCESS);
    // A KEY_SET_VALUE handle cannot query values or enumerate subkeys, but it can delete values.
    EXPECT_EQ(RegQueryValueEx(wo, u"V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyEx(wo, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(wo, u"V"), ERROR_SUCCESS);
    RegCloseKey(wo);
}

TEST_F(RegistryTest, EnumerationAndKeyInfo) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Enum");
    for (const Char* n : {u"beta", u"Alpha", u"gamma", u"ALPHA2"}) RegCloseKey(Create(h, n));
    TBytes big(300, 7);
    ASSERT_EQ(RegSetValueEx(h, u"LongValueName", 0, REG_BINARY, big.data(), DWORD(big.size())), ERROR_SUCCESS);
    std::vector<String> names;
    for (DWORD i = 0;; ++i) {
        Char name[256];
        DWORD cch = 256;
        LSTATUS s = RegEnumKeyEx(h, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(s, ERROR_SUCCESS);
        names.emplace_back(name, cch);
    }
    // Subkeys enumerate in case-insensitive alphabetical order, not in creation order.
    EXPECT_EQ(names, (std::vector<String>{u"Alpha", u"ALPHA2", u"beta", u"gamma"}));
    DWORD subkeys, maxSub, values, maxName, maxData;
    FILETIME ft;
    ASSERT_EQ(RegQueryInfoKey(h, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName, &maxData,
                              nullptr, &ft),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 4u);
    // The longest subkey name is "ALPHA2" (6), the longest value name is "LongValueName" (13), and
    // the largest data is the 300-byte blob.
    EXPECT_EQ(maxSub, 6u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(maxName, 13u);
    EXPECT_EQ(maxData, 300u);
    EXPECT_GT(ft.dwHighDateTime, 0u);
    RegCloseKey(h);
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Del\\Child\\Grandchild");
    RegCloseKey(h);
    HKEY child;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Del\\Child", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    // RegDeleteKey refuses a key that still has a subkey, while RegDeleteTree removes Child
    // together with Grandchild.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Del\\Child"), ERROR_ACCESS_DENIED); // has a subkey
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Del\\Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(child, u"Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Del\\Child"), ERROR_SUCCESS);
    // A handle to a deleted key reports it.
    DWORD size;
    // The open handle to Child now reports ERROR_KEY_DELETED instead of reading the key.
    EXPECT_EQ(RegQueryValueEx(child, u"", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(child);
    HKEY del;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Del", 0, KEY_READ, &del), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyEx(del, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(del);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Del"), ERROR_SUCCESS);
    // After a reload Del is still gone, so the deletion reached the file.
    Reload();
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Del", 0, KEY_READ, &del), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, WritesAreAtomicAndSeeOtherWriters) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Shared");
    DWORD v = 1;
    ASSERT_EQ(RegSetValueEx(h, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    // first holds the file with V = 1. After the second write the value is 2 in memory and in the
    // file.
    std::string first = ReadFile();
    v = 2;
    ASSERT_EQ(RegSetValueEx(h, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    // Only the store and its lock file are left in its folder: no temporary files.
    for (auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_TRUE(e.path().filename() == "registry.txt" || e.path().filename() == "registry.txt.lock")
            << e.path();

    // Another process replaces the file: the next call sees its content.
    fs::path other = dir / "other.txt";
    std::ofstream(other, std::ios::binary) << first;
    // The rename puts the V = 1 copy in place of the store, and the query that follows returns 1,
    // so the store rereads a file replaced under it.
    fs::rename(other, file);
    DWORD got = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(h, u"V", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(got, 1u);
    RegCloseKey(h);
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing) {
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Race"));
    constexpr int perProcess = 15;
    auto writeMany = [&](const char* prefix) {
        HKEY h;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Race", 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return false;
        for (DWORD i = 0; i < perProcess; ++i) {
            String name = Str(prefix + std::to_string(i));
            if (RegSetValueEx(h, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4) != ERROR_SUCCESS)
                return false;
        }
        RegCloseKey(h);
        return true;
    };
    // Parent and child write 15 differently named values each into the same key at the same time.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running atexit handlers or returning into the test framework.
    if (child == 0) _exit(writeMany("child") ? 0 : 1);
    bool parentOk = writeMany("parent");
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    HKEY h;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Race", 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // 30 values mean that neither process overwrote the other's writes.
    EXPECT_EQ(values, DWORD(2 * perProcess));
    RegCloseKey(h);
}

TEST_F(RegistryTest, DamagedStoreIsReportedAndNotOverwritten) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Acme\\Settings");
    TBytes s = Utf16(u"text");
    ASSERT_EQ(RegSetValueEx(h, u"Name", 0, REG_SZ, s.data(), DWORD(s.size())), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(h, u"Blob", 0, REG_BINARY, s.data(), DWORD(s.size())), ERROR_SUCCESS);
    RegCloseKey(h);
    const std::string good = ReadFile();

    // Each entry pairs bytes with text its error must contain. The cut copies use an empty reason,
    // which any message contains, so for them only the "damaged" check counts.
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"not a store\n", "not a registry store"},
        {"QOZREG 9\nend 0\n", "version"},
        {"QOZREG 1\nval Name 1 str:x\nend 1\n", "before any key"},
        {"QOZREG 1\nkey 0 HKEY_NOWHERE\\X\nend 1\n", "root"},
        {"QOZREG 1\nkey 0 HKEY_CURRENT_USER\\X\nval A 3 hex:zz\nend 2\n", "data"},
        {"QOZREG 1\nkey 0 HKEY_CURRENT_USER\\X\nend 5\n", "count"},
        {"QOZREG 1\nkey 0 HKEY_CURRENT_USER\\X\nend 1\nkey 0 HKEY_USERS\\Y\n", "after the end"},
        {"", "empty"},
    };
    // Every cut of a good file is noticed, whatever line it ends in.
    for (std::size_t n = 1; n < good.size(); ++n) damaged.emplace_back(good.substr(0, n), "");

    for (const auto& [bytes, reason] : damaged) {
        SCOPED_TRACE(bytes);
        WriteFile(bytes);
        Reload();
        // Reads fail with ERROR_BADDB, and the store error text names the damage.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &h), ERROR_BADDB);
        String err = GetRegistryStoreError();
        EXPECT_NE(err.find(u"damaged"), String::npos);
        EXPECT_NE(UTF8Encode(err).find(reason), std::string::npos) << UTF8Encode(err);
        // A write attempt fails and leaves the damaged file for someone to repair.
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                                 nullptr),
                  ERROR_BADDB);
        // The file must still hold the damaged bytes exactly.
        EXPECT_EQ(ReadFile(), bytes);
    }
    // Repairing the file makes the store usable again without any reset.
    WriteFile(good);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Acme\\Settings", 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(GetRegistryStoreError(), u"");
}

TEST_F(RegistryTest, DefaultStoreFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // An empty name selects the default path, qoz/registry.txt under XDG_CONFIG_HOME.
    SetRegistryStoreFile(u"");
    EXPECT_EQ(GetRegistryStoreFile(), Str((dir / "qoz" / "registry.txt").string()));
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\X");
    RegCloseKey(h);
    // Creating a key writes the default store file.
    EXPECT_TRUE(fs::exists(dir / "qoz" / "registry.txt"));
    // The variable is restored as found; TearDown then points the store back away from the folder.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

} // namespace
