// The running program's version table, as a version resource of our own layout:
//   "QOZV" | total size | VS_FIXEDFILEINFO | translation (language, code page) | entry count |
//   entries of two zero-terminated UTF-16 strings (name, value).
// VerQueryValue answers with pointers into the caller's copy of that block.

#include "win/WinBase.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#ifndef QOZ_VERSION_MAJOR
#define QOZ_VERSION_MAJOR 0
#define QOZ_VERSION_MINOR 1
#define QOZ_VERSION_PATCH 0
#endif

namespace {

constexpr std::uint32_t kMagic = 0x565A4F51; // "QOZV"
// Written into the translation slot; VerQueryValue accepts only the string table named by these
// two values as eight hex digits ("040904E4").
constexpr WORD kLanguage = 0x0409, kCodePage = 0x04E4;

// v holds major, minor, release and build. strings keeps insertion order, which is the order
// entries are written and searched, so when a name is duplicated the first one wins.
struct Table {
    WORD v[4] = {QOZ_VERSION_MAJOR, QOZ_VERSION_MINOR, QOZ_VERSION_PATCH, 0};
    std::vector<std::pair<String, String>> strings;
};

// Guards the table between SetProgramVersionInfo and BuildBlock; the static initialisation in
// Current is thread-safe by the language itself.
std::mutex gLock;
Table& Current() {
    // The default table uses the version macros with build 0, puts the same text in FileVersion
    // and ProductVersion, and leaves every other value empty.
    static Table t = [] {
        Table d;
        String ver = Str(std::to_string(QOZ_VERSION_MAJOR) + "." + std::to_string(QOZ_VERSION_MINOR) + "." +
                         std::to_string(QOZ_VERSION_PATCH) + ".0");
        d.strings = {{u"CompanyName", u""},      {u"FileDescription", u""}, {u"FileVersion", ver},
                     {u"InternalName", u""},     {u"LegalCopyright", u""},  {u"OriginalFilename", u""},
                     {u"ProductName", u""},      {u"ProductVersion", ver}};
        return d;
    }();
    return t;
}

// Appends the parts in the fixed order that the offsets below assume. The 12-byte header holds the
// magic at 0 and the total size at 4, and bytes 8 to 11 stay zero.
std::vector<Byte> BuildBlock() {
    std::lock_guard g(gLock);
    const Table& t = Current();
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = 0xFEEF04BD;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileVersionMS = (DWORD(t.v[0]) << 16) | t.v[1];
    fixed.dwFileVersionLS = (DWORD(t.v[2]) << 16) | t.v[3];
    fixed.dwProductVersionMS = fixed.dwFileVersionMS;
    fixed.dwProductVersionLS = fixed.dwFileVersionLS;
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = 0x00040004; // VOS_NT_WINDOWS32
    fixed.dwFileType = 1;        // VFT_APP
    // Reserves the header; the size at offset 4 is patched last, once every entry has been
    // appended.
    std::vector<Byte> b(12);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    put32(0, kMagic);
    b.insert(b.end(), reinterpret_cast<Byte*>(&fixed), reinterpret_cast<Byte*>(&fixed) + sizeof fixed);
    std::uint32_t translation = kLanguage | (DWORD(kCodePage) << 16);
    b.insert(b.end(), reinterpret_cast<Byte*>(&translation), reinterpret_cast<Byte*>(&translation) + 4);
    std::uint32_t count = std::uint32_t(t.strings.size());
    b.insert(b.end(), reinterpret_cast<Byte*>(&count), reinterpret_cast<Byte*>(&count) + 4);
    for (auto& [name, value] : t.strings)
        for (const String* s : {&name, &value}) {
            const Byte* p = reinterpret_cast<const Byte*>(s->c_str());
            b.insert(b.end(), p, p + (s->size() + 1) * sizeof(Char));
        }
    put32(4, std::uint32_t(b.size()));
    return b;
}

// These must match the append order in BuildBlock; kEntriesAt is also the smallest total size that
// VerQueryValue accepts.
constexpr std::size_t kFixedAt = 12, kTranslationAt = kFixedAt + sizeof(VS_FIXEDFILEINFO),
                      kCountAt = kTranslationAt + 4, kEntriesAt = kCountAt + 4;

// Only the running program has a version block. A name matches on the exact path, or, when it has
// no '/', on the program's last path component. A path with '/' to the same file that is spelled
// differently does not match.
bool IsProgramFile(const String& name) {
    String self = SysModuleFileName();
    if (name == self) return true;
    // A bare file name is looked up beside the program, as the platform's search does.
    if (name.find(u'/') == String::npos) return !self.empty() && self.substr(self.rfind(u'/') + 1) == name;
    return false;
}

// Folds only a to z, so "\varfileinfo\translation" matches, while every other character must match
// exactly.
bool SameTextAscii(const String& a, const String& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        Char x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = Char(x - 32);
        if (y >= u'a' && y <= u'z') y = Char(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

// Replaces the whole table. An empty list leaves no strings, so every StringFileInfo query then
// fails.
void SetProgramVersionInfo(WORD Major, WORD Minor, WORD Release, WORD Build,
                           std::initializer_list<TVersionTableEntry> Strings) {
    std::lock_guard g(gLock);
    Table& t = Current();
    t.v[0] = Major, t.v[1] = Minor, t.v[2] = Release, t.v[3] = Build;
    t.strings.clear();
    for (auto& e : Strings) t.strings.emplace_back(e.Name, e.Value);
}

// A null Filename counts as empty. For any name other than the program it returns 0, setting
// ERROR_RESOURCE_DATA_NOT_FOUND when stat finds the file and ERROR_FILE_NOT_FOUND otherwise.
DWORD GetFileVersionInfoSize(LPCWSTR Filename, DWORD* Handle) {
    if (Handle) *Handle = 0;
    String name = Filename ? Filename : u"";
    if (!IsProgramFile(name)) {
        struct stat st;
        SetLastError(stat(UTF8Encode(name).c_str(), &st) == 0 ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return DWORD(BuildBlock().size());
}

// When the size check fails, its last error stays in place. The block is rebuilt here, so if the
// table changes between the size call and this one, Len can fall short and
// ERROR_INSUFFICIENT_BUFFER results.
BOOL GetFileVersionInfo(LPCWSTR Filename, DWORD, DWORD Len, LPVOID Data) {
    if (!Data || !GetFileVersionInfoSize(Filename, nullptr)) {
        if (!Data) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto block = BuildBlock();
    if (Len < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(Data, block.data(), block.size());
    return TRUE;
}

// Works on the copy from GetFileVersionInfo after checking the magic and the recorded size. '/' is
// accepted as '\\'; an empty path or "\" gives the fixed info, and "\VarFileInfo\Translation"
// gives the 4-byte language and code page pair.
BOOL VerQueryValue(LPCVOID Block, LPCWSTR SubBlock, LPVOID* Buffer, UINT* Len) {
    auto base = static_cast<const Byte*>(Block);
    std::uint32_t magic, size;
    if (!base || !SubBlock || !Buffer || !Len) return FALSE;
    std::memcpy(&magic, base, 4);
    std::memcpy(&size, base + 4, 4);
    if (magic != kMagic || size < kEntriesAt) return FALSE;
    String path = SubBlock;
    std::replace(path.begin(), path.end(), u'/', u'\\');
    if (path.empty() || path == u"\\") {
        *Buffer = const_cast<Byte*>(base + kFixedAt);
        *Len = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (SameTextAscii(path, u"\\VarFileInfo\\Translation")) {
        *Buffer = const_cast<Byte*>(base + kTranslationAt);
        *Len = 4;
        return TRUE;
    }
    const String prefix = u"\\StringFileInfo\\";
    // Something must follow the eight-digit segment and its backslash, so
    // "\StringFileInfo\040904E4\" alone (16 + 9 characters) fails.
    if (path.size() <= prefix.size() + 9 || !SameTextAscii(path.substr(0, prefix.size()), prefix)) return FALSE;
    if (!SameTextAscii(path.substr(prefix.size(), 9), u"040904E4\\")) return FALSE;
    String wanted = path.substr(prefix.size() + 9);
    std::uint32_t count;
    std::memcpy(&count, base + kCountAt, 4);
    const Byte* p = base + kEntriesAt;
    const Byte* end = base + size;
    // Counts UTF-16 units up to a zero pair without passing the recorded end. A string with no
    // terminator before the end fails the whole query.
    auto readString = [&](const Char*& s, std::size_t& n) {
        s = reinterpret_cast<const Char*>(p);
        n = 0;
        while (p + 2 <= end && (p[0] | p[1])) p += 2, ++n;
        if (p + 2 > end) return false;
        p += 2;
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const Char *name, *value;
        std::size_t nameLen, valueLen;
        if (!readString(name, nameLen) || !readString(value, valueLen)) return FALSE;
        if (SameTextAscii(String(name, nameLen), wanted)) {
            *Buffer = const_cast<Char*>(value);
            *Len = UINT(valueLen + 1);
            return TRUE;
        }
    }
    return FALSE;
}
