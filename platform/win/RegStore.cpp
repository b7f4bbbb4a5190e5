// The registry store and the Reg* functions over it (file format described in WinReg.h).

#include "rtl/FileUtils.h"
#include "win/WinReg.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// An open key: which root, the path below it, and the rights it was opened with. Handles name
// a path rather than a node, so a reread store (another process changed it) keeps them valid.
struct HKEY__ {
    // Root indexes RootNames and the store's roots. Path holds the stored spelling of each
    // component, because RegOpenKeyEx and RegCreateKeyEx copy k->Name. Later lookups therefore
    // find the same keys whatever case the caller used.
    unsigned Root = 0;
    std::vector<String> Path;
    // NewHandle limits Access to RightsMask; predefined root handles get full rights instead.
    REGSAM Access = 0;
};

namespace {

// The position in RootNames is the root index shared by HKEY__::Root, the store's FRoots and
// RootIndex's predefined handles.
constexpr unsigned RootCount = 7;
const char* const RootNames[RootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",  "HKEY_LOCAL_MACHINE",
                                          "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                          "HKEY_DYN_DATA"};
constexpr REGSAM RightsMask = KEY_ALL_ACCESS | STANDARD_RIGHTS_ALL | SYNCHRONIZE;
// 64 MiB; RegSetValueEx refuses anything larger.
constexpr std::size_t MaxDataSize = 64u << 20; // a sanity bound on one value (and one line)

struct RegValue {
    String Name;
    DWORD Type = REG_NONE;
    TBytes Data;
};

struct RegKey {
    String Name;
    std::vector<std::unique_ptr<RegKey>> Subkeys; // kept in case-insensitive name order
    std::vector<RegValue> Values;                 // in creation order
    // A count of 100 ns ticks in the form NowFileTime produces, which SetFileTime hands out as a
    // FILETIME.
    Int64 LastWrite = 0;
};

// Case folding for name comparison. ASCII letters, Latin-1 capitals except U+00D7, Greek capitals
// U+0391 to U+03AB and Cyrillic U+0410 to U+042F move down by 32 (U+00C0 becomes U+00E0). U+0400
// to U+040F move up by 80 to U+0450 to U+045F, and everything else compares unchanged.
Char FoldChar(Char c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? Char(c + 32) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F))
        return Char(c + 32);
    if (c >= 0x400 && c <= 0x40F) return Char(c + 80);
    return c;
}

// Orders by folded code unit, then by length, so "abc" sorts before "ABCD" and "Run" equals "RUN".
// FindSubkey's binary search relies on this being the order the Subkeys vectors are kept in.
int CompareNames(const String& a, const String& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        Char x = FoldChar(a[i]), y = FoldChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

Int64 NowFileTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Seconds and nanoseconds become 100 ns ticks, and then the offset between the FILETIME epoch
    // and the Unix epoch is added.
    return Int64(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + 116444736000000000LL;
}

// Splits on backslashes; e.g. "\A\\B\" gives {"A", "B"}. A null or empty path gives no parts,
// which callers read as the key itself.
std::vector<String> SplitPath(const Char* s) {
    std::vector<String> parts;
    if (!s) return parts;
    String cur;
    for (; *s; ++s) {
        if (*s == u'\\') {
            // Empty components (a doubled or leading separator) address nothing: skip them.
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += *s;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

RegKey* FindSubkey(RegKey* k, const String& name, std::size_t* pos = nullptr) {
    // lower_bound finds the first name not below the requested one. pos is where a new key would
    // go, which AddSubkey uses to keep the order.
    auto it = std::lower_bound(k->Subkeys.begin(), k->Subkeys.end(), name,
                               [](const std::unique_ptr<RegKey>& a, const String& n) { return CompareNames(a->Name, n) < 0; });
    if (pos) *pos = std::size_t(it - k->Subkeys.begin());
    if (it != k->Subkeys.end() && CompareNames((*it)->Name, name) == 0) return it->get();
    return nullptr;
}

RegKey* AddSubkey(RegKey* k, const String& name) {
    std::size_t pos;
    // An existing key, compared without case, is returned as it is, keeping its spelling and
    // LastWrite.
    if (RegKey* found = FindSubkey(k, name, &pos)) return found;
    auto nk = std::make_unique<RegKey>();
    nk->Name = name;
    nk->LastWrite = NowFileTime();
    RegKey* raw = nk.get();
    k->Subkeys.insert(k->Subkeys.begin() + std::ptrdiff_t(pos), std::move(nk));
    return raw;
}

// Values are not sorted, so the lookup is a linear case-insensitive scan.
RegValue* FindValue(RegKey* k, const String& name) {
    for (auto& v : k->Values)
        if (CompareNames(v.Name, name) == 0) return &v;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text form of names and data.

const char Hex[] = "0123456789abcdef";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns bytes into one token with no spaces. Control bytes, space, DEL and the characters the
// format uses ('%', '@', '\', '#') become %hh; e.g. "a b" gives "a%20b". An empty string becomes
// "@", because an empty token would not survive splitting on spaces.
std::string EscapeBytes(const std::string& s) {
    if (s.empty()) return "@";
    std::string out;
    for (unsigned char b : s) {
        if (b <= 0x20 || b == '%' || b == '@' || b == '\\' || b == '#' || b == 0x7F) {
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        } else {
            out += char(b);
        }
    }
    return out;
}

// Accepts only what EscapeBytes writes. Each '%' needs two hex digits after it, and a raw reserved
// or control byte fails the token. "@" on its own decodes to an empty string.
bool UnescapeBytes(const std::string& s, std::string& out) {
    out.clear();
    if (s == "@") return true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size()) return false;
            int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
            if (h < 0 || l < 0) return false;
            out += char(h * 16 + l);
            i += 2;
        } else if (c == '@' || c == '#' || c == '\\' || Byte(c) <= 0x20) {
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

// A name that is not valid UTF-16 (a lone surrogate) cannot go through UTF-8: it is written as
// '#' and its code units in hex, so nothing is lost.
std::string EncodeName(const String& name) {
    // Each code unit gets four hex digits, e.g. a lone U+D800 becomes "#d800". EscapeBytes escapes
    // '#', so an escaped name never starts with it and DecodeName can tell the two forms apart.
    std::string utf8;
    if (TryUTF8Encode(name, utf8)) return EscapeBytes(utf8);
    std::string out = "#";
    for (Char c : name) {
        for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(c >> shift) & 15];
    }
    return out;
}

bool DecodeName(const std::string& tok, String& name) {
    name.clear();
    if (!tok.empty() && tok[0] == '#') {
        // The hex form needs whole groups of four digits after the '#'.
        if ((tok.size() - 1) % 4 != 0) return false;
        for (std::size_t i = 1; i < tok.size(); i += 4) {
            unsigned v = 0;
            for (int k = 0; k < 4; ++k) {
                int d = HexDigit(tok[i + k]);
                if (d < 0) return false;
                v = v * 16 + unsigned(d);
            }
            name += Char(v);
        }
        return true;
    }
    std::string bytes;
    return UnescapeBytes(tok, bytes) && TryUTF8Decode(bytes, name);
}

std::string EncodeData(const RegValue& v) {
    const TBytes& d = v.Data;
    // Each form decodes back to the same bytes with DecodeData; empty data is written as "-".
    if (d.empty()) return "-";
    if (v.Type == REG_DWORD && d.size() == 4) {
        // The four bytes are read little-endian; e.g. bytes 01 00 00 00 give "u32:1".
        std::uint32_t x = std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
        return "u32:" + std::to_string(x);
    }
    if (v.Type == REG_QWORD && d.size() == 8) {
        std::uint64_t x = 0;
        for (int i = 7; i >= 0; --i) x = (x << 8) | d[std::size_t(i)];
        return "u64:" + std::to_string(x);
    }
    // Only data of even size that ends in a two-byte zero terminator is written as text. The
    // terminator is dropped here and DecodeData puts it back. Text that fails UTF-8 encoding falls
    // through to hex.
    if ((v.Type == REG_SZ || v.Type == REG_EXPAND_SZ || v.Type == REG_MULTI_SZ) && d.size() % 2 == 0 && d.size() >= 2 &&
        d[d.size() - 1] == 0 && d[d.size() - 2] == 0) {
        String text;
        for (std::size_t i = 0; i + 2 < d.size(); i += 2) text += Char(d[i] | (d[i + 1] << 8));
        std::string utf8;
        if (TryUTF8Encode(text, utf8)) return "str:" + EscapeBytes(utf8);
    }
    std::string out = "hex:";
    out.reserve(4 + d.size() * 2);
    for (Byte b : d) {
        out += Hex[b >> 4];
        out += Hex[b & 15];
    }
    return out;
}

bool ParseUnsigned(const std::string& s, std::uint64_t& out, std::uint64_t max) {
    // Twenty digits is the length of the largest 64-bit value. from_chars takes no sign, so "-1"
    // and "+1" fail, and the whole token must be digits.
    if (s.empty() || s.size() > 20) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out <= max;
}

bool DecodeData(const std::string& tok, DWORD type, TBytes& out) {
    out.clear();
    if (tok == "-") return true;
    auto starts = [&](const char* p) { return tok.compare(0, std::strlen(p), p) == 0; };
    if (starts("u32:") || starts("u64:")) {
        // After the prefix check, tok[1] is '3' or '6', which tells u32 from u64.
        bool is64 = tok[1] == '6';
        // The prefix must agree with the record's type, so a u32 token on a REG_QWORD value counts
        // as damage.
        if (type != (is64 ? REG_QWORD : REG_DWORD)) return false;
        std::uint64_t x;
        if (!ParseUnsigned(tok.substr(4), x, is64 ? ~std::uint64_t(0) : 0xFFFFFFFFu)) return false;
        for (int i = 0; i < (is64 ? 8 : 4); ++i) out.push_back(Byte(x >> (8 * i)));
        return true;
    }
    if (starts("str:")) {
        std::string bytes;
        String text;
        // The text is stored as UTF-16 little-endian with a two-byte zero terminator, the shape
        // EncodeData needs in order to write it as text.
        if (!UnescapeBytes(tok.substr(4), bytes) || !TryUTF8Decode(bytes, text)) return false;
        for (Char c : text) {
            out.push_back(Byte(c & 0xFF));
            out.push_back(Byte(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
        return true;
    }
    if (starts("hex:")) {
        std::size_t n = tok.size() - 4;
        // Empty hex is refused, because empty data is always written as "-".
        if (n == 0 || n % 2) return false;
        out.reserve(n / 2);
        for (std::size_t i = 4; i < tok.size(); i += 2) {
            int h = HexDigit(tok[i]), l = HexDigit(tok[i + 1]);
            if (h < 0 || l < 0) return false;
            out.push_back(Byte(h * 16 + l));
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The store.

struct FileIdentity {
    // Device, inode, size and modification time in nanoseconds. A rename over the store gives a
    // new inode, so Sync notices a replaced file even when its size and time match.
    bool Exists = false;
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    Int64 MTimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity id;
    struct stat st{};
    // A file that cannot be stat'ed counts as absent.
    if (::stat(path.c_str(), &st) != 0) return id;
    id.Exists = true;
    id.Dev = st.st_dev;
    id.Ino = st.st_ino;
    id.Size = st.st_size;
    id.MTimeNs = Int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

std::string DefaultStoreFile() {
    std::string base;
    // XDG_CONFIG_HOME is used only when it is an absolute path. Otherwise HOME/.config is used,
    // and /tmp when neither is set.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
    else base = "/tmp";
    return base + "/qoz/registry.txt";
}

class Store {
public:
    // Guards the store and LiveHandles; Entry holds it for the whole of a Reg* call.
    std::mutex M;

    void SetFile(const std::string& f) {
        FFile = f;
        // The next Sync loads the new file whatever identity it has.
        FLoaded = false;
    }
    std::string File() {
        if (FFile.empty()) FFile = DefaultStoreFile();
        return FFile;
    }
    const String& Error() const { return FError; }

    // Brings the tree in line with the file; false when the file is damaged.
    bool Sync() {
        std::string f = File();
        FileIdentity id = IdentityOf(f);
        // Reloads when nothing has been loaded yet, or when the file on disk differs from what was
        // last read or written. Otherwise the tree in memory is used as it is.
        if (!FLoaded || !(id == FIdentity)) Load(f, id);
        // The error stays until the file changes, so every call on a damaged store fails the same
        // way without rereading it.
        return FError.empty();
    }

    RegKey* Root(unsigned i) { return &FRoots[i]; }

    // An exclusive lock on "<store>.lock" (-1 when it cannot be had; writing then still works
    // or fails on its own).
    int LockFile() {
        std::string f = File();
        MakeParentDirs(f);
        int fd = ::open((f + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        // flock waits for other processes. An interrupted wait is retried, and any other failure
        // gives up.
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                return -1;
            }
        }
        return fd;
    }

    RegKey* Resolve(const HKEY__& h) {
        // Walks the handle's stored path from its root. A missing component means the key was
        // deleted after the handle was made.
        RegKey* k = &FRoots[h.Root];
        for (const String& part : h.Path) {
            k = FindSubkey(k, part);
            if (!k) return nullptr;
        }
        return k;
    }

    // Writes the whole tree to a temporary file and renames it over the store.
    LSTATUS Save() {
        std::string f = File();
        // The whole tree is rewritten on each change; there are no partial updates.
        std::string text = Serialize();
        MakeParentDirs(f);
        bool ok = WriteFileAtomically(f, text.data(), text.size(), /*Sync=*/true, 0600) == 0;
        if (!ok) {
            FLoaded = false; // the memory tree is ahead of the file: reread it next time
            return ERROR_WRITE_FAULT;
        }
        // Recording the new identity keeps the next Sync from rereading the file just written.
        FIdentity = IdentityOf(f);
        return ERROR_SUCCESS;
    }

private:
    std::string FFile;
    bool FLoaded = false;
    FileIdentity FIdentity;
    String FError;
    RegKey FRoots[RootCount];

    void Clear() {
        for (unsigned i = 0; i < RootCount; ++i) {
            // Each root becomes an empty key named after its root name.
            FRoots[i] = RegKey();
            FRoots[i].Name = Str(RootNames[i]);
        }
    }

    static void MakeParentDirs(const std::string& f) {
        // Starts at 1 so a leading '/' is not taken as a directory. mkdir failures, usually
        // "already exists", are ignored; a real failure shows up when Save writes the file.
        for (std::size_t p = f.find('/', 1); p != std::string::npos; p = f.find('/', p + 1))
            ::mkdir(f.substr(0, p).c_str(), 0700);
    }

    void Damaged(const std::string& f, int line, const char* what) {
        // A damaged file leaves an empty tree plus an error message, which makes every call fail
        // because Sync returns false.
        Clear();
        FError = Str("Registry store " + f + " is damaged (line " + std::to_string(line) + "): " + what);
    }

    void Load(const std::string& f, const FileIdentity& id) {
        Clear();
        FError.clear();
        // Loaded is set before reading, so a failed read is not retried until the file's identity
        // changes. An absent file means an empty registry.
        FLoaded = true;
        FIdentity = id;
        if (!id.Exists) return;
        std::string data;
        int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            FError = Str("Registry store " + f + " cannot be read: " + std::strerror(errno));
            return;
        }
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ::close(fd);
                FError = Str("Registry store " + f + " cannot be read: " + std::strerror(errno));
                return;
            }
            if (n == 0) break;
            data.append(buf, std::size_t(n));
        }
        ::close(fd);
        Parse(f, data);
    }

    // The format is "QOZREG 1", then "key <time> <path>" records, each followed by its "val <name>
    // <type> <data>" records, then "end <count>" counting the key and val records. Any deviation
    // marks the whole store as damaged.
    void Parse(const std::string& f, const std::string& data) {
        std::size_t pos = 0;
        int lineNo = 0;
        RegKey* current = nullptr;
        std::uint64_t records = 0;
        bool ended = false;
        while (pos < data.size()) {
            std::size_t eol = data.find('\n', pos);
            // Every line, the last one included, must end in '\n', so a file cut off mid-line is
            // caught here.
            if (eol == std::string::npos) return Damaged(f, lineNo + 1, "the last line is cut off");
            std::string line = data.substr(pos, eol - pos);
            pos = eol + 1;
            ++lineNo;
            // CRLF line endings are accepted.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            std::vector<std::string> tok;
            // Tokens are split on single spaces. Two spaces in a row give an empty token, which no
            // field accepts.
            for (std::size_t i = 0; i < line.size();) {
                std::size_t j = line.find(' ', i);
                if (j == std::string::npos) j = line.size();
                tok.push_back(line.substr(i, j - i));
                i = j + 1;
            }
            // Blank lines are skipped before this check, so blank lines after the end record are
            // allowed.
            if (ended) return Damaged(f, lineNo, "text after the end record");
            // The header must be the very first line. A blank line before it makes the header an
            // unknown record.
            if (lineNo == 1) {
                if (tok.size() != 2 || tok[0] != "QOZREG") return Damaged(f, lineNo, "not a registry store");
                if (tok[1] != "1") return Damaged(f, lineNo, "unknown format version");
                continue;
            }
            if (tok[0] == "key") {
                std::uint64_t lastWrite;
                // The time is limited to the Int64 range, so the cast below keeps it unchanged.
                if (tok.size() != 3 || !ParseUnsigned(tok[1], lastWrite, ~std::uint64_t(0) >> 1))
                    return Damaged(f, lineNo, "malformed key record");
                std::vector<std::string> parts;
                // Splits on backslashes and keeps empty parts, so a doubled backslash is caught as
                // a malformed name.
                for (std::size_t i = 0;;) {
                    std::size_t j = tok[2].find('\\', i);
                    parts.push_back(tok[2].substr(i, j == std::string::npos ? std::string::npos : j - i));
                    if (j == std::string::npos) break;
                    i = j + 1;
                }
                unsigned root = RootCount;
                for (unsigned i = 0; i < RootCount; ++i)
                    if (parts[0] == RootNames[i]) root = i;
                if (root == RootCount) return Damaged(f, lineNo, "unknown root key");
                current = &FRoots[root];
                for (std::size_t i = 1; i < parts.size(); ++i) {
                    String name;
                    if (parts[i].empty() || !DecodeName(parts[i], name) || name.empty() ||
                        name.find(u'\\') != String::npos)
                        return Damaged(f, lineNo, "malformed key name");
                    // AddSubkey also creates any missing parents, so records need not come
                    // parent-first. A key that appears twice gets the later record's time.
                    current = AddSubkey(current, name);
                }
                // The record's time replaces the one AddSubkey stamped.
                current->LastWrite = Int64(lastWrite);
            } else if (tok[0] == "val") {
                RegValue v;
                std::uint64_t type;
                // Values belong to the most recent key record.
                if (!current) return Damaged(f, lineNo, "value before any key");
                if (tok.size() != 4 || !DecodeName(tok[1], v.Name) || !ParseUnsigned(tok[2], type, 0xFFFFFFFFu))
                    return Damaged(f, lineNo, "malformed value record");
                v.Type = DWORD(type);
                if (!DecodeData(tok[3], v.Type, v.Data)) return Damaged(f, lineNo, "malformed value data");
                // Names compare without case, so "Run" and "RUN" in one key count as damage.
                if (FindValue(current, v.Name)) return Damaged(f, lineNo, "duplicate value");
                current->Values.push_back(std::move(v));
            } else if (tok[0] == "end") {
                std::uint64_t n;
                // The count must equal the records seen, so lost or extra lines are detected even
                // when each line is well formed.
                if (tok.size() != 2 || !ParseUnsigned(tok[1], n, ~std::uint64_t(0)) || n != records)
                    return Damaged(f, lineNo, "record count does not match");
                ended = true;
                // The end record itself is not counted.
                continue;
            } else {
                return Damaged(f, lineNo, "unknown record");
            }
            ++records;
        }
        // Blank lines count as lines, so only a zero-byte file reaches here with no lines.
        if (lineNo == 0) return Damaged(f, 1, "empty file");
        if (!ended) return Damaged(f, lineNo, "the end record is missing (truncated file)");
    }

    static void WriteKey(std::string& out, const std::string& path, const RegKey& k, std::uint64_t& records,
                         bool isRoot) {
        // Roots are written only when they hold values. Every other key gets a record even when
        // empty, so empty keys survive. Each key is followed by its values, then by its subkeys in
        // their sorted order.
        if (!isRoot || !k.Values.empty()) {
            out += "key " + std::to_string(k.LastWrite) + " " + path + "\n";
            ++records;
            for (const RegValue& v : k.Values) {
                out += "val " + EncodeName(v.Name) + " " + std::to_string(v.Type) + " " + EncodeData(v) + "\n";
                ++records;
            }
        }
        // Encoded names contain no backslash, because EscapeBytes escapes it and the hex form has
        // none. So the separator cannot be mistaken for part of a name.
        for (const auto& s : k.Subkeys) WriteKey(out, path + "\\" + EncodeName(s->Name), *s, records, false);
    }

    std::string Serialize() const {
        std::string out = "QOZREG 1\n";
        std::uint64_t records = 0;
        for (unsigned i = 0; i < RootCount; ++i) WriteKey(out, RootNames[i], FRoots[i], records, true);
        out += "end " + std::to_string(records) + "\n";
        return out;
    }
};

Store& TheStore() {
    static Store s;
    return s;
}

// Every handle that RegOpenKeyEx and RegCreateKeyEx return is kept here until RegCloseKey. A
// pointer not in the set is refused instead of being read.
std::unordered_set<HKEY__*>& LiveHandles() {
    static std::unordered_set<HKEY__*> h;
    return h;
}

// The root index of a predefined handle, or -1.
int RootIndex(HKEY h) {
    auto v = reinterpret_cast<ULONG_PTR>(h);
    auto lo = std::uint32_t(v);
    auto hi = std::uint64_t(v) >> 32;
    // The low 32 bits must be 0x80000000 plus a root index; e.g. 0x80000001 gives 1. The high half
    // may be zero or all ones, so sign-extended 64-bit values also match.
    if ((hi == 0 || hi == 0xFFFFFFFFu) && lo >= 0x80000000u && lo < 0x80000000u + RootCount) return int(lo - 0x80000000u);
    return -1;
}

// Resolves a handle to its description (roots get a full-access temporary), or null.
const HKEY__* HandleOf(HKEY h, HKEY__& rootTmp) {
    // rootTmp belongs to the caller, and Entry keeps it as a member, so the returned pointer lives
    // as long as the Entry.
    int r = RootIndex(h);
    if (r >= 0) {
        rootTmp = HKEY__();
        rootTmp.Root = unsigned(r);
        rootTmp.Access = RightsMask;
        return &rootTmp;
    }
    if (h && LiveHandles().count(h)) return h;
    return nullptr;
}

// Common entry: validates the handle, syncs the store and resolves the key.
struct Entry {
    // Declared first, so the store mutex is taken before the constructor body runs. It is released
    // last, after the destructor has closed the lock file.
    std::unique_lock<std::mutex> Lock{TheStore().M};
    HKEY__ RootTmp;
    const HKEY__* H = nullptr;
    RegKey* Key = nullptr;
    LSTATUS Status = ERROR_SUCCESS;

    int LockFd = -1;

    // A call that may change the store holds the store's lock file from reading to writing, so
    // two processes cannot both change the same old content and lose one of the changes.
    Entry(HKEY hKey, REGSAM needed, bool changes = false) {
        H = HandleOf(hKey, RootTmp);
        if (!H) {
            Status = ERROR_INVALID_HANDLE;
            return;
        }
        // needed 0 passes for any handle; callers that only navigate, create or delete ask for no
        // right here.
        if ((H->Access & needed) != needed) {
            Status = ERROR_ACCESS_DENIED;
            return;
        }
        // The file lock is taken before Sync, so the content read is the content the change is
        // based on. -1 (no lock) does not stop the call.
        if (changes) LockFd = TheStore().LockFile();
        if (!TheStore().Sync()) {
            Status = ERROR_BADDB;
            return;
        }
        Key = TheStore().Resolve(*H);
        // The key the handle names no longer exists.
        if (!Key) Status = ERROR_KEY_DELETED;
    }
    ~Entry() {
        if (LockFd >= 0) ::close(LockFd); // closing releases the lock
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
};

// Handles record the path, not the node, so they stay valid across reloads. The requested rights
// are kept only within RightsMask. The handle lives in LiveHandles until RegCloseKey deletes it.
HKEY NewHandle(const HKEY__& base, const std::vector<String>& canonicalTail, REGSAM access) {
    auto* h = new HKEY__;
    h->Root = base.Root;
    h->Path = base.Path;
    h->Path.insert(h->Path.end(), canonicalTail.begin(), canonicalTail.end());
    h->Access = access & RightsMask;
    LiveHandles().insert(h);
    return h;
}

LSTATUS CopyOut(const TBytes& data, LPBYTE lpData, LPDWORD lpcbData) {
    // A data pointer without a size is invalid. With neither, the call succeeds and copies
    // nothing; with only the size, it reports the size. A buffer that is too small gets the needed
    // size and ERROR_MORE_DATA, and nothing is copied.
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    if (!lpcbData) return ERROR_SUCCESS;
    DWORD size = DWORD(data.size());
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, data.data(), size);
    }
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LSTATUS CopyName(const String& name, LPWSTR buf, LPDWORD cch) {
    if (!buf || !cch) return ERROR_INVALID_PARAMETER;
    // *cch counts characters and must leave room for the terminator. On success it becomes the
    // length without the terminator; e.g. "Run" needs 4 and reports 3. A short buffer leaves *cch
    // unchanged.
    if (*cch < name.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), buf);
    buf[name.size()] = 0;
    *cch = DWORD(name.size());
    return ERROR_SUCCESS;
}

void SetFileTime(PFILETIME ft, Int64 t) {
    if (!ft) return;
    // Splits the 64-bit time into FILETIME's low and high halves; a null target is ignored.
    ft->dwLowDateTime = DWORD(std::uint64_t(t));
    ft->dwHighDateTime = DWORD(std::uint64_t(t) >> 32);
}

// Null names the unnamed value, just as an empty string does.
String NameOf(LPCWSTR p) { return p ? String(p) : String(); }

} // namespace

// ---------------------------------------------------------------------------------------------

LSTATUS RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Opening asks for no right on the parent. The new handle gets samDesired, which is checked
    // only when the handle is used.
    Entry e(hKey, 0);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    std::vector<String> tail;
    RegKey* k = e.Key;
    for (const String& part : SplitPath(lpSubKey)) {
        k = FindSubkey(k, part);
        if (!k) return ERROR_FILE_NOT_FOUND;
        // The handle gets the stored spelling, not the caller's.
        tail.push_back(k->Name);
    }
    *phkResult = NewHandle(*e.H, tail, samDesired);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                       REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Creation holds the file lock, because it may write.
    Entry e(hKey, 0, true);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    std::vector<String> parts = SplitPath(lpSubKey), tail;
    RegKey* k = e.Key;
    std::size_t i = 0;
    // The longest existing prefix is followed first, and only the rest is created.
    for (; i < parts.size(); ++i) {
        RegKey* next = FindSubkey(k, parts[i]);
        if (!next) break;
        k = next;
        tail.push_back(k->Name);
    }
    // If nothing is missing this is a plain open: no right is needed and nothing is saved.
    bool created = i < parts.size();
    if (created) {
        if (!(e.H->Access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        // Every component is checked, including those that exist, before anything is added, so a
        // refused name changes nothing.
        for (const String& p : parts)
            if (p.size() > 255) return ERROR_INVALID_PARAMETER;
        // Only the deepest existing key's time changes; the new keys get their own times from
        // AddSubkey.
        k->LastWrite = NowFileTime();
        for (; i < parts.size(); ++i) {
            k = AddSubkey(k, parts[i]);
            tail.push_back(k->Name);
        }
        // On failure no handle is returned, and Save has already marked the tree for rereading.
        if (LSTATUS s = TheStore().Save(); s != ERROR_SUCCESS) return s;
    }
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(*e.H, tail, samDesired);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
    // Root handles are never allocated, so closing one always succeeds.
    if (RootIndex(hKey) >= 0) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(TheStore().M);
    // Unknown or already-closed handles are refused without touching the pointer.
    if (!hKey || !LiveHandles().erase(hKey)) return ERROR_INVALID_HANDLE;
    delete hKey;
    return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY hKey) {
    // Every change is already on disk; this only reports the state of the key.
    Entry e(hKey, 0);
    // The status is whatever Entry found: a bad handle, a damaged store or a deleted key.
    return e.Status;
}

LSTATUS RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData) {
    Entry e(hKey, KEY_QUERY_VALUE);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    // The name lookup ignores case. The type is reported even when CopyOut then fails because of a
    // short buffer.
    RegValue* v = FindValue(e.Key, NameOf(lpValueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = v->Type;
    return CopyOut(v->Data, lpData, lpcbData);
}

LSTATUS RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, LPCBYTE lpData, DWORD cbData) {
    // Zero-length data may come with a null pointer, and it stores empty data.
    if (cbData && !lpData) return ERROR_INVALID_PARAMETER;
    if (cbData > MaxDataSize) return ERROR_INVALID_PARAMETER;
    Entry e(hKey, KEY_SET_VALUE, true);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    String name = NameOf(lpValueName);
    RegValue* v = FindValue(e.Key, name);
    if (!v) {
        // A new value goes at the end, which keeps creation order for RegEnumValue. An existing
        // value keeps its place and its spelling.
        e.Key->Values.push_back(RegValue{name, dwType, {}});
        v = &e.Key->Values.back();
    }
    v->Type = dwType;
    v->Data.assign(lpData, lpData + cbData);
    e.Key->LastWrite = NowFileTime();
    // RegSetValueEx returns the result of writing the file.
    return TheStore().Save();
}

LSTATUS RegDeleteValue(HKEY hKey, LPCWSTR lpValueName) {
    Entry e(hKey, KEY_SET_VALUE, true);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    String name = NameOf(lpValueName);
    auto& vals = e.Key->Values;
    auto it = std::find_if(vals.begin(), vals.end(), [&](const RegValue& v) { return CompareNames(v.Name, name) == 0; });
    if (it == vals.end()) return ERROR_FILE_NOT_FOUND;
    // Every later value moves down one index, which shifts RegEnumValue positions.
    vals.erase(it);
    e.Key->LastWrite = NowFileTime();
    return TheStore().Save();
}

namespace {
LSTATUS DeleteKeyImpl(HKEY hKey, LPCWSTR lpSubKey, bool tree) {
    // RegDeleteKey needs a subkey, and RegDeleteTree passes "" for null.
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    Entry e(hKey, 0, true);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    std::vector<String> parts = SplitPath(lpSubKey);
    // An empty path means the key itself. RegDeleteTree empties it but keeps it, and RegDeleteKey
    // refuses.
    if (parts.empty()) {
        if (!tree) return ERROR_INVALID_PARAMETER;
        e.Key->Subkeys.clear();
        e.Key->Values.clear();
        e.Key->LastWrite = NowFileTime();
        return TheStore().Save();
    }
    RegKey* parent = e.Key;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = FindSubkey(parent, parts[i]);
        if (!parent) return ERROR_FILE_NOT_FOUND;
    }
    std::size_t pos;
    RegKey* victim = FindSubkey(parent, parts.back(), &pos);
    if (!victim) return ERROR_FILE_NOT_FOUND;
    // RegDeleteKey removes only keys without subkeys; values do not matter.
    if (!tree && !victim->Subkeys.empty()) return ERROR_ACCESS_DENIED;
    // Erasing the unique_ptr frees the whole subtree. Open handles to it then resolve to nothing
    // and get ERROR_KEY_DELETED.
    parent->Subkeys.erase(parent->Subkeys.begin() + std::ptrdiff_t(pos));
    parent->LastWrite = NowFileTime();
    return TheStore().Save();
}
} // namespace

LSTATUS RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey, false); }
LSTATUS RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey ? lpSubKey : u"", true); }

LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                     LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    Entry e(hKey, KEY_ENUMERATE_SUB_KEYS);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    // Indexes follow the subkeys' case-insensitive name order, so they shift as keys are added or
    // deleted.
    if (dwIndex >= e.Key->Subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const RegKey& sub = *e.Key->Subkeys[dwIndex];
    if (LSTATUS s = CopyName(sub.Name, lpName, lpcchName); s != ERROR_SUCCESS) return s;
    // Keys have no class, so a class buffer gets an empty string.
    if (lpClass && lpcchClass && *lpcchClass) {
        lpClass[0] = 0;
        *lpcchClass = 0;
    }
    SetFileTime(lpftLastWriteTime, sub.LastWrite);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                     LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    Entry e(hKey, KEY_QUERY_VALUE);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    // Indexes follow creation order.
    if (dwIndex >= e.Key->Values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& v = e.Key->Values[dwIndex];
    if (LSTATUS s = CopyName(v.Name, lpValueName, lpcchValueName); s != ERROR_SUCCESS) return s;
    if (lpType) *lpType = v.Type;
    return CopyOut(v.Data, lpData, lpcbData);
}

LSTATUS RegQueryInfoKey(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        PFILETIME lpftLastWriteTime) {
    Entry e(hKey, KEY_QUERY_VALUE);
    if (e.Status != ERROR_SUCCESS) return e.Status;
    const RegKey& k = *e.Key;
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    // Name lengths are in UTF-16 code units without the terminator; data sizes are in bytes.
    for (const auto& s : k.Subkeys) maxSub = std::max(maxSub, DWORD(s->Name.size()));
    for (const auto& v : k.Values) {
        maxName = std::max(maxName, DWORD(v.Name.size()));
        maxData = std::max(maxData, DWORD(v.Data.size()));
    }
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = DWORD(k.Subkeys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = DWORD(k.Values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    SetFileTime(lpftLastWriteTime, k.LastWrite);
    return ERROR_SUCCESS;
}

void SetRegistryStoreFile(const String& FileName) {
    std::lock_guard<std::mutex> lock(TheStore().M);
    // Takes effect at the next call, because SetFile forces a reload.
    TheStore().SetFile(UTF8Encode(FileName));
}

String GetRegistryStoreFile() {
    std::lock_guard<std::mutex> lock(TheStore().M);
    return UTF8Decode(TheStore().File());
}

String GetRegistryStoreError() {
    std::lock_guard<std::mutex> lock(TheStore().M);
    // Syncing first makes the message describe the file as it is now; an empty result means no
    // error.
    TheStore().Sync();
    return TheStore().Error();
}
