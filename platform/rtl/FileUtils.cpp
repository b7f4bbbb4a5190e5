/*
 * Implements files, paths, dates, directory searches and the command line on top of POSIX calls.
 * Paths stay UTF-16 Strings until Sys turns them into UTF-8 at each system call; a failing call
 * goes through Fail, which maps errno with ErrnoToOSError and stores the result with SetLastError,
 * so callers read it through GetLastError or RaiseLastOSError. The path functions are plain string
 * work built around NameStart, the index just past the last '/'. A search keeps its open DIR and
 * pattern in a SearchState owned by the record's shared FindHandle: FindFirst creates it, FindNext
 * continues it, and FindClose or the last copy of the record releases and closes it.
 */
#include "rtl/FileUtils.h"

#include "rtl/Exceptions.h"

#include <cerrno>
#include <fcntl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

// Every code returned here has an entry in kErrors, so SysErrorMessage always finds a text for it.
// Several errno values share one code, for example EACCES, EPERM, EROFS and EISDIR all become 5,
// and any errno not listed becomes 1.
Cardinal ErrnoToOSError(int Errno) {
    switch (Errno) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EWOULDBLOCK: return 32;
    case EEXIST: return 183;
    case EINVAL: return 87;
    case ENOSPC: return 112;
    case ENAMETOOLONG: return 206;
    case ENOTEMPTY: return 145;
    default: return 1;
    }
}

namespace {
std::string Sys(const String& Path) { return UTF8Encode(Path); }

// Used as "call == 0 || Fail()": the failing branch records errno's code and still yields false.
// It must run straight after the call, before anything else can change errno.
bool Fail() {
    SetLastError(ErrnoToOSError(errno));
    return false;
}

// An empty path returns false without calling stat and leaves errno as it was. FollowLink false
// uses lstat, so a symbolic link is reported as the link itself.
bool StatOf(const String& Path, bool FollowLink, struct stat& st) {
    if (Path.empty()) return false;
    std::string p = Sys(Path);
    return (FollowLink ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) == 0;
}

// The index just past the last '/' (0 when there is none).
std::size_t NameStart(const String& S) {
    // Examples: "/a/b.txt" gives 3, "b.txt" gives 0, "/" gives 1.
    auto p = S.rfind(PathDelim);
    return p == String::npos ? 0 : p + 1;
}
} // namespace

bool FileExists(const String& FileName, bool FollowLink) {
    struct stat st {};
    // Only directories are excluded, so sockets, devices and pipes also count as files here.
    return StatOf(FileName, FollowLink, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Directory, bool FollowLink) {
    struct stat st {};
    return StatOf(Directory, FollowLink, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const String& Dir) {
    // An empty name is refused with 3 (the path-not-found text) without calling mkdir.
    if (Dir.empty()) {
        SetLastError(3);
        return false;
    }
    // The 0777 mode is narrowed by the process umask, as mkdir always does.
    return ::mkdir(Sys(Dir).c_str(), 0777) == 0 || Fail();
}

bool ForceDirectories(const String& Dir) {
    if (Dir.empty()) throw EInOutError(u"Unable to create directory");
    // Expanding first resolves relative names and ".." against the current folder; dropping the
    // slash makes ExtractFileDir return the parent rather than the name itself. With the current
    // folder "/w", "a/b/" becomes "/w/a/b" with parent "/w/a".
    String d = ExcludeTrailingPathDelimiter(ExpandFileName(Dir));
    // "/" expands to "/" and becomes empty once its slash is dropped, so the root counts as
    // existing and ends the recursion.
    if (d.empty() || DirectoryExists(d)) return true;
    String parent = ExtractFileDir(d);
    // The parent != d test stops the recursion if a name is its own parent.
    if (parent != d && !ForceDirectories(parent)) return false;
    // Another process may create it between the test and the call.
    return CreateDir(d) || DirectoryExists(d);
}

bool RemoveDir(const String& Dir) { return ::rmdir(Sys(Dir).c_str()) == 0 || Fail(); }

bool DeleteFile(const String& FileName) {
    // The existence test does not follow links, so a link to a folder is unlinked as a link, while
    // a real folder is refused with 5 instead of reaching unlink.
    if (DirectoryExists(FileName, false)) {
        SetLastError(5);
        return false;
    }
    return ::unlink(Sys(FileName).c_str()) == 0 || Fail();
}

bool RenameFile(const String& OldName, const String& NewName) {
    // The platform does not replace an existing file on rename.
    struct stat st {};
    // lstat makes any entry at NewName block the rename, even a dangling link; the refusal is
    // reported as 183.
    if (StatOf(NewName, false, st)) {
        SetLastError(183);
        return false;
    }
    return ::rename(Sys(OldName).c_str(), Sys(NewName).c_str()) == 0 || Fail();
}

Integer FileGetAttr(const String& FileName) {
    struct stat st {};
    if (!StatOf(FileName, false, st)) {
        // StatOf may fail without setting errno (for an empty name), so errno 0 is replaced by
        // ENOENT and reported as 2.
        SetLastError(ErrnoToOSError(errno ? errno : ENOENT));
        return -1;
    }
    Integer attr = 0;
    // A link gets faSymLink plus the kind of its target when the target resolves; a dangling link
    // keeps its own stat, which is neither folder nor regular file, and so counts as faSysFile.
    if (S_ISLNK(st.st_mode)) {
        attr |= faSymLink;
        struct stat target {};
        if (StatOf(FileName, true, target)) st = target;
    }
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    else if (!S_ISREG(st.st_mode)) attr |= faSysFile;
    else attr |= faNormal;
    // The trailing delimiter is dropped so "/x/.cache/" still yields the name ".cache" for the
    // hidden test.
    String name = ExtractFileName(ExcludeTrailingPathDelimiter(FileName));
    if (!name.empty() && name[0] == u'.' && name != u"." && name != u"..") attr |= faHidden;
    // access checks write permission for the process's real user and group IDs.
    if (::access(Sys(FileName).c_str(), W_OK) != 0) attr |= faReadOnly;
    // faNormal survives only alone or beside faSymLink: a writable plain file gives 0x80, and a
    // writable link to a plain file gives 0x480.
    if (attr & (faDirectory | faSysFile | faHidden | faReadOnly)) attr &= ~faNormal;
    return attr;
}

// ---------------------------------------------------------------------------------------------
// Paths

String ExtractFilePath(const String& FileName) { return FileName.substr(0, NameStart(FileName)); }

String ExtractFileDir(const String& FileName) {
    std::size_t n = NameStart(FileName);
    // Examples: "/a/b" gives n 3, then 2, so "/a"; "/b" keeps n 1 and gives "/"; "b" gives "".
    if (n > 1) --n; // drop the delimiter, except the root's
    return FileName.substr(0, n);
}

String ExtractFileName(const String& FileName) { return FileName.substr(NameStart(FileName)); }

String ExtractFileExt(const String& FileName) {
    std::size_t start = NameStart(FileName);
    // A dot before the name start belongs to a folder, so "/a.d/f" has no extension; a leading dot
    // counts, so "/a/.bashrc" gives ".bashrc".
    auto p = FileName.rfind(u'.');
    if (p == String::npos || p < start) return String();
    return FileName.substr(p);
}

String ExtractFileDrive(const String&) { return String(); }

String ChangeFileExt(const String& FileName, const String& Extension) {
    std::size_t start = NameStart(FileName);
    auto p = FileName.rfind(u'.');
    // With no extension the new one is appended: "a" with ".md" gives "a.md", while "a.txt" gives
    // "a.md".
    if (p == String::npos || p < start) return FileName + Extension;
    return FileName.substr(0, p) + Extension;
}

String ChangeFilePath(const String& FileName, const String& Path) {
    return IncludeTrailingPathDelimiter(Path) + ExtractFileName(FileName);
}

bool IsPathDelimiter(const String& S, Integer Index) {
    // Index is 1-based: Index 1 tests S[0]; 0 and values past the end give false.
    return Index >= 1 && std::size_t(Index) <= S.size() && S[std::size_t(Index) - 1] == PathDelim;
}

String IncludeTrailingPathDelimiter(const String& S) {
    if (!S.empty() && S.back() == PathDelim) return S;
    return S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
    if (!S.empty() && S.back() == PathDelim) return S.substr(0, S.size() - 1);
    return S;
}

String GetCurrentDir() {
    std::vector<char> buf(4096);
    // getcwd fails with ERANGE when the buffer is too small, so the buffer doubles and the call
    // repeats; any other failure returns an empty String.
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return String();
        buf.resize(buf.size() * 2);
    }
    return UTF8Decode(buf.data());
}

bool SetCurrentDir(const String& Dir) { return ::chdir(Sys(Dir).c_str()) == 0 || Fail(); }

String ExpandFileName(const String& FileName) {
    if (FileName.empty()) return String();
    String full = FileName[0] == PathDelim ? FileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + FileName;
    std::vector<String> parts;
    std::size_t i = 0;
    // The <= bound also processes the piece after the last delimiter, even when it is empty.
    // "/a/./b/../c" leaves the parts a and c, giving "/a/c".
    while (i <= full.size()) {
        auto j = full.find(PathDelim, i);
        if (j == String::npos) j = full.size();
        String part = full.substr(i, j - i);
        if (part == u"..") {
            // ".." at the root is dropped, so "/.." gives "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    String r;
    for (auto& p : parts) r += PathDelim + p;
    if (r.empty()) r = u"/";
    // A name that ended with a delimiter still names a folder.
    bool trailing = full.back() == PathDelim || full.ends_with(u"/.") || full.ends_with(u"/..");
    // "/a/b/.." gives "/a/" because the name ended in "/.."; the root already ends with its
    // delimiter, so nothing is added to it.
    if (trailing && r != u"/") r += PathDelim;
    return r;
}

String ExtractRelativePath(const String& BaseName, const String& DestName) {
    // Both names are reduced to their folders. Base "/w/a/b.txt" and dest "/w/c/d.txt" split into
    // [w,a] and [w,c] with one common part, giving "../" + "c/" + "d.txt".
    String base = ExtractFilePath(ExpandFileName(BaseName));
    String destPath = ExtractFilePath(ExpandFileName(DestName));
    auto split = [](const String& s) {
        std::vector<String> v;
        std::size_t i = 0;
        while (i < s.size()) {
            auto j = s.find(PathDelim, i);
            if (j == String::npos) j = s.size();
            if (j > i) v.push_back(s.substr(i, j - i));
            i = j + 1;
        }
        return v;
    };
    auto b = split(base), d = split(destPath);
    std::size_t common = 0;
    while (common < b.size() && common < d.size() && b[common] == d[common]) ++common;
    String r;
    for (std::size_t k = common; k < b.size(); ++k) r += u"../";
    for (std::size_t k = common; k < d.size(); ++k) r += d[k] + PathDelim;
    // The file name comes from DestName as given, so a dest ending in '/' contributes no name.
    return r + ExtractFileName(DestName);
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {
constexpr double kUnixEpoch = 25569.0; // 1970-01-01 as a TDateTime

long LocalOffset(std::time_t t) {
    std::tm tm {};
    ::localtime_r(&t, &tm);
    // tm_gmtoff is the offset east of UTC in seconds, including any daylight saving in force at t.
    return tm.tm_gmtoff;
}
} // namespace

TDateTime FileDateToDateTime(Integer FileDate) {
    std::time_t t = FileDate;
    // In a zone at UTC+1, file date 0 gives 25569 + 3600/86400, about 25569.0417.
    return kUnixEpoch + double(t + LocalOffset(t)) / 86400.0;
}

Integer DateTimeToFileDate(TDateTime DateTime) {
    // Rounding to whole seconds gives the local wall-clock seconds, read as if they were UTC.
    double local = std::round((DateTime - kUnixEpoch) * 86400.0);
    std::time_t guess = std::time_t(local);
    // The offset to take is the one in force at the UTC instant, which the first guess finds.
    std::time_t t = guess - LocalOffset(guess);
    // The first offset is taken at the wrong instant, which can be wrong near a daylight-saving
    // change; the second lookup uses the offset at the estimated UTC instant. In a steady UTC+2
    // zone, local 12:00 gives 10:00 UTC from either step.
    t = guess - LocalOffset(t);
    return Integer(t);
}

namespace {
TDateTime StatTime(const struct stat& st) {
    std::time_t t = st.st_mtim.tv_sec;
    // Unlike the Integer forms, this keeps the nanoseconds as a fraction of a second.
    return kUnixEpoch + (double(t + LocalOffset(t)) + st.st_mtim.tv_nsec / 1e9) / 86400.0;
}
} // namespace

bool FileAge(const String& FileName, TDateTime& FileDateTime) {
    struct stat st {};
    // Links are followed, so the age is the target's.
    if (!StatOf(FileName, true, st)) return false;
    FileDateTime = StatTime(st);
    return true;
}

Integer FileAge(const String& FileName) {
    struct stat st {};
    if (!StatOf(FileName, true, st)) return -1;
    return Integer(st.st_mtim.tv_sec);
}

Integer FileGetDate(NativeInt Handle) {
    struct stat st {};
    // Handle is used as a POSIX file descriptor.
    if (::fstat(int(Handle), &st) != 0) return -1;
    return Integer(st.st_mtim.tv_sec);
}

Integer FileSetDate(const String& FileName, Integer Age) {
    // Access and modification times are both set to Age. Failure is returned as a mapped code;
    // SetLastError is not called.
    struct utimbuf times {};
    times.actime = Age;
    times.modtime = Age;
    if (::utime(Sys(FileName).c_str(), &times) != 0) return Integer(ErrnoToOSError(errno));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Directory searches

namespace {
// '?' matches any one character and other characters compare exactly, so matching is
// case-sensitive. On a mismatch after a '*', the star absorbs one more character of s and matching
// restarts there. "*.txt" against "a.b.txt" first fails at ".b", then the star takes "a.b" and the
// rest matches.
bool Match(const Char* p, const Char* s) {
    // Iterative wildcard matching with one backtrack point: linear for the usual patterns.
    const Char *star = nullptr, *mark = nullptr;
    while (*s) {
        // The *p test stops a '?' or literal match from running past the pattern's end while s
        // still has characters.
        if (*p == u'?' || (*p && *p != u'*' && *p == *s)) {
            ++p;
            ++s;
        } else if (*p == u'*') {
            star = p++;
            mark = s;
        } else if (star) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    while (*p == u'*') ++p;
    // Trailing stars match the empty rest, so "a*" matches "a".
    return *p == 0;
}

struct SearchState {
    DIR* Dir = nullptr;
    String Folder;  // with a trailing delimiter, or empty for the current folder
    String Pattern;
    // The destructor closes the directory, so releasing the last shared FindHandle ends the
    // search; copies of a TSearchRec share one cursor.
    ~SearchState() {
        if (Dir) ::closedir(Dir);
    }
};

Integer FindMatching(TSearchRec& F) {
    auto* st = static_cast<SearchState*>(F.FindHandle.get());
    // 6 is returned for a record that was never started or is already closed.
    if (!st || !st->Dir) return 6;
    while (dirent* e = ::readdir(st->Dir)) {
        String name = UTF8Decode(e->d_name);
        // "*" and "*.*" skip matching, so names without a dot also match "*.*".
        if (st->Pattern != u"*.*" && st->Pattern != u"*" && !Match(st->Pattern.c_str(), name.c_str())) continue;
        String full = st->Folder + name;
        Integer attr = FileGetAttr(full.empty() ? name : full);
        // The entry can be removed between readdir and stat.
        if (attr == -1) continue; // vanished while we looked
        // "." and ".." are folders that are not hidden, so they are reported only when faDirectory
        // is requested.
        if (attr & F.ExcludeAttr) continue;
        struct stat sb {};
        // This stat follows links and its result is not checked, so a link reports its target's
        // size and time.
        StatOf(full, true, sb);
        F.Name = name;
        F.Attr = attr;
        F.Size = (attr & faDirectory) ? 0 : Int64(sb.st_size);
        F.Time = Integer(sb.st_mtim.tv_sec);
        F.TimeStamp = StatTime(sb);
        return 0;
    }
    return 18;
}
} // namespace

Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F) {
    // Resetting first releases any handle left from an earlier search in the same record.
    F = TSearchRec();
    auto st = std::make_shared<SearchState>();
    st->Folder = ExtractFilePath(Path);
    st->Pattern = ExtractFileName(Path);
    // Plain files are never excluded. Attr faDirectory gives ExcludeAttr
    // faHidden|faSysFile|faVolumeID, so folders are reported and hidden entries, hidden folders
    // included, are skipped.
    F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    String folder = st->Folder.empty() ? String(u".") : st->Folder;
    st->Dir = ::opendir(Sys(folder).c_str());
    if (!st->Dir) {
        // A missing or non-folder directory part is reported as 3 (path not found).
        Integer code = errno == ENOENT || errno == ENOTDIR ? 3 : Integer(ErrnoToOSError(errno));
        SetLastError(Cardinal(code));
        return code;
    }
    F.FindHandle = st;
    Integer r = FindMatching(F);
    if (r != 0) {
        F.FindHandle.reset();
        // Nothing matched: the platform reports "file not found" for a first search.
        r = 2;
        SetLastError(2);
    }
    return r;
}

Integer FindNext(TSearchRec& F) {
    Integer r = FindMatching(F);
    // FindNext keeps the handle after 18; the caller still ends the search with FindClose or by
    // dropping the record.
    if (r != 0) SetLastError(Cardinal(r));
    return r;
}

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

// ---------------------------------------------------------------------------------------------
// Command line and environment

namespace {
const std::vector<String>& CommandLine() {
    // A function-local static is initialised once, and thread-safely; /proc/self/cmdline holds the
    // arguments separated by NULs, and the final NUL ends the loop without adding an empty
    // argument.
    static const std::vector<String> args = [] {
        std::vector<String> v;
        std::ifstream f("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::size_t i = 0;
        while (i < all.size()) {
            auto j = all.find('\0', i);
            if (j == std::string::npos) j = all.size();
            v.push_back(UTF8Decode(all.substr(i, j - i)));
            i = j + 1;
        }
        std::vector<char> exe(4096);
        // readlink does not NUL-terminate, so only n bytes are used. Argument 0 becomes the full
        // executable path, and it is the only entry when cmdline could not be read.
        ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        if (n > 0) {
            String path = UTF8Decode(std::string(exe.data(), std::size_t(n)));
            if (v.empty()) v.push_back(path);
            else v[0] = path;
        }
        return v;
    }();
    return args;
}
} // namespace

Integer ParamCount() {
    auto& a = CommandLine();
    // ParamCount leaves out argument 0, the executable.
    return a.empty() ? 0 : Integer(a.size()) - 1;
}

String ParamStr(Integer Index) {
    auto& a = CommandLine();
    if (Index < 0 || std::size_t(Index) >= a.size()) return String();
    return a[std::size_t(Index)];
}

String GetEnvironmentVariable(const String& Name) {
    // The getenv pointer is copied into a String at once.
    const char* v = std::getenv(Sys(Name).c_str());
    return v ? UTF8Decode(v) : String();
}

int WriteFileAtomically(const std::string& Utf8Path, const void* Data, std::size_t Size, bool Sync, unsigned NewMode) {
    std::string path = Utf8Path;
    // realpath follows links, so the rename replaces the target and not the link; when the path
    // does not exist yet it fails, and the name stays as given.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    mode_t mode = mode_t(NewMode);
    struct stat st{};
    bool existed = ::stat(path.c_str(), &st) == 0;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    if (existed) mode = st.st_mode & 07777;
    // The temporary file sits in the same folder, so the rename stays on one filesystem; the pid
    // suffix keeps two processes from sharing a name.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    // O_TRUNC discards leftovers from an earlier attempt with the same name.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    int err = 0;
    if (existed) (void)::fchmod(fd, mode); // the umask must not narrow an existing file's rights
    auto bytes = static_cast<const char*>(Data);
    for (std::size_t done = 0; !err && done < Size;) {
        ssize_t n = ::write(fd, bytes + done, Size - done);
        // A write cut short by a signal is retried; a write of 0 bytes becomes EIO so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : EIO;
        else done += std::size_t(n);
    }
    if (!err && Sync && ::fsync(fd) != 0) err = errno;
    // A close failure also counts, since delayed write errors can appear only at close.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    // The target is untouched until the rename, so any failure only has to remove the temporary
    // file.
    if (err) ::unlink(tmp.c_str());
    return err;
}
