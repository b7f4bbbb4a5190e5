/*
 * Implements the shell entry points on a POSIX desktop. ShellExecute resolves relative names
 * against Directory, checks the verb and the target, and then passes the target either to an
 * opener installed with SetShellOpener or to xdg-open, which is started without a shell.
 * ShellExecuteEx wraps ShellExecute and turns its code into a last error. Special folders come
 * from HOME and XDG variables and can be created on request. SHGetFileInfo builds names from the
 * path text and reads the disk only to tell a folder from a file.
 */
#include "win/ShellApi.h"
#include "win/WinBase.h"
#include "rtl/Exceptions.h"

#include <mutex>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Guards gOpener. ShellExecute copies the opener under the lock and calls the copy after releasing
// it, so SetShellOpener can replace the opener while a call is still running.
std::mutex gLock;
TShellOpener gOpener;

bool StartsWithNoCase(const String& s, const char16_t* prefix) {
    std::size_t n = std::char_traits<char16_t>::length(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        Char c = s[i];
        if (c >= u'A' && c <= u'Z') c = Char(c + 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsAllowedUrl(const String& t) {
    // A scheme must be followed by something, and no control characters may ride along.
    for (Char c : t)
        if (c < 0x20 || c == 0x7F) return false;
    for (const char16_t* scheme : {u"http://", u"https://", u"ftp://"})
        if (StartsWithNoCase(t, scheme)) return t.size() > std::char_traits<char16_t>::length(scheme);
    return StartsWithNoCase(t, u"mailto:") && t.size() > 7;
}

bool IsExistingPath(const String& t) {
    // Only absolute paths qualify, so a relative name must be joined to a folder first, as
    // ShellExecute does.
    if (t.empty() || t[0] != u'/') return false;
    struct stat st;
    // stat follows links; devices, fifos and sockets are refused.
    return stat(UTF8Encode(t).c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

// Starts "xdg-open <target>" with an argument vector, never a shell. The opener hands the target
// to the desktop and returns at once, so waiting for it reaps it without blocking for long.
bool RealOpen(const String& target) {
    std::string arg = UTF8Encode(target);
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener's standard input is /dev/null; its output streams are inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // posix_spawnp searches PATH for xdg-open; a non-zero rc means it could not be started.
    int rc = posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A non-zero exit or death by a signal counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void SetShellOpener(TShellOpener Opener) {
    std::lock_guard g(gLock);
    gOpener = std::move(Opener);
}

bool ShellCanOpen(const String& Verb, const String& Target) {
    // An empty verb means "open".
    if (!Verb.empty() && Verb != u"open") return false;
    return IsAllowedUrl(Target) || IsExistingPath(Target);
}

HINSTANCE ShellExecute(HWND, LPCWSTR Operation, LPCWSTR File, LPCWSTR, LPCWSTR Directory, int) {
    // Codes travel as pointer values, as the platform's HINSTANCE return does.
    auto result = [](int code) { return reinterpret_cast<HINSTANCE>(std::intptr_t(code)); };
    String verb = Operation ? Operation : u"";
    String target = File ? File : u"";
    // A relative file name is taken relative to the given folder.
    if (!target.empty() && target[0] != u'/' && !IsAllowedUrl(target) && Directory && *Directory) {
        String dir = Directory;
        if (dir.back() != u'/') dir.push_back(u'/');
        target = dir + target;
    }
    if (!verb.empty() && verb != u"open") return result(SE_ERR_NOASSOC);
    if (!IsAllowedUrl(target)) {
        // A colon in a non-absolute target marks an unsupported scheme such as "file:x", so it
        // gets SE_ERR_NOASSOC rather than file-not-found.
        if (target.find(u':') != String::npos && target[0] != u'/') return result(SE_ERR_NOASSOC);
        if (!IsExistingPath(target)) return result(SE_ERR_FNF);
    }
    TShellOpener opener;
    {
        std::lock_guard g(gLock);
        opener = gOpener;
    }
    bool ok = opener ? opener(target) : RealOpen(target);
    // 42 is just a value above 32, which callers read as success.
    return result(ok ? 42 : SE_ERR_NOASSOC);
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* Info) {
    // cbSize must match this struct exactly.
    if (!Info || Info->cbSize != sizeof(SHELLEXECUTEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Info->hInstApp = ShellExecute(Info->hwnd, Info->lpVerb, Info->lpFile, Info->lpParameters, Info->lpDirectory,
                                  Info->nShow);
    // No process handle is returned, even if SEE_MASK_NOCLOSEPROCESS is set.
    Info->hProcess = nullptr;
    auto code = reinterpret_cast<std::intptr_t>(Info->hInstApp);
    if (code <= 32) {
        // SE_ERR_FNF becomes ERROR_FILE_NOT_FOUND; every other failure, including a refused verb,
        // becomes 1155.
        SetLastError(code == SE_ERR_FNF ? ERROR_FILE_NOT_FOUND : DWORD(1155)); // ERROR_NO_ASSOCIATION
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Special folders

namespace {
std::string HomeFolder() {
    // An unset or empty HOME falls back to /tmp.
    if (const char* h = getenv("HOME"); h && *h) return h;
    return "/tmp";
}
std::string XdgFolder(const char* variable, const char* fallback) {
    // Only absolute values are used; with XDG_CONFIG_HOME unset and HOME=/home/u the result is
    // /home/u/.config.
    if (const char* v = getenv(variable); v && *v == '/') return v;
    return HomeFolder() + fallback;
}
// Unlisted folder IDs return false, which SHGetFolderPath reports as E_INVALIDARG.
bool FolderOf(int folder, std::string& out) {
    switch (folder) {
    case CSIDL_APPDATA: out = XdgFolder("XDG_CONFIG_HOME", "/.config"); return true;
    case CSIDL_LOCAL_APPDATA: out = XdgFolder("XDG_DATA_HOME", "/.local/share"); return true;
    case CSIDL_PERSONAL: out = HomeFolder() + "/Documents"; return true;
    case CSIDL_DESKTOPDIRECTORY: out = HomeFolder() + "/Desktop"; return true;
    case CSIDL_PROFILE: out = HomeFolder(); return true;
    case CSIDL_COMMON_APPDATA: out = "/etc/xdg"; return true;
    case CSIDL_PROGRAM_FILES: out = "/usr/local"; return true;
    case CSIDL_WINDOWS: out = UTF8Encode(WindowsDirectoryRoot()); return true;
    case CSIDL_SYSTEM: out = UTF8Encode(WindowsDirectoryRoot() + u"/System32"); return true;
    default: return false;
    }
}
bool MakeFolders(const std::string& path) {
    // "/a/b" creates "/a" and then "/a/b"; starting at 1 skips the empty prefix before the root
    // slash. Folders that already exist are accepted, and new ones get mode 0700.
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            if (mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
    return true;
}
} // namespace

HRESULT SHGetFolderPath(HWND, int Folder, HANDLE, DWORD, LPWSTR Path) {
    if (!Path) return E_INVALIDARG;
    // Cleared first so that every failure leaves an empty string.
    Path[0] = 0;
    std::string folder;
    // The create flag is stripped so that it can be combined with any folder ID.
    if (!FolderOf(Folder & ~CSIDL_FLAG_CREATE, folder)) return E_INVALIDARG;
    struct stat st;
    bool exists = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!exists && (!(Folder & CSIDL_FLAG_CREATE) || !MakeFolders(folder))) return E_FAIL;
    String s = UTF8Decode(folder);
    // The length is counted in UTF-16 units; at most 259 fit with the terminator.
    if (s.size() >= 260) return E_FAIL;
    std::copy(s.begin(), s.end(), Path);
    Path[s.size()] = 0;
    return S_OK;
}

BOOL SHGetSpecialFolderPath(HWND Owner, LPWSTR Path, int Folder, BOOL Create) {
    return SHGetFolderPath(Owner, Folder | (Create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, Path) == S_OK;
}

// ---------------------------------------------------------------------------------------------
// File information

DWORD_PTR SHGetFileInfo(LPCWSTR Path, DWORD FileAttributes, SHFILEINFOW* Info, UINT InfoSize, UINT Flags) {
    // A null Info only tests the path; a non-null Info requires InfoSize to match exactly.
    if (!Path || (Info && InfoSize != sizeof(SHFILEINFOW))) return 0;
    String path = Path;
    while (path.size() > 1 && path.back() == u'/') path.pop_back();
    bool folder;
    if (Flags & SHGFI_USEFILEATTRIBUTES) {
        folder = (FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } else {
        struct stat st;
        if (stat(UTF8Encode(path).c_str(), &st) != 0) return 0;
        folder = S_ISDIR(st.st_mode);
    }
    if (!Info) return 1;
    *Info = SHFILEINFOW{};
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is the name.
    String name = path == u"/" ? path : path.substr(path.rfind(u'/') + 1);
    if (Flags & SHGFI_DISPLAYNAME) {
        std::size_t n = std::min<std::size_t>(name.size(), 259);
        std::copy(name.begin(), name.begin() + n, Info->szDisplayName);
    }
    if (Flags & SHGFI_TYPENAME) {
        String type = u"File folder";
        if (!folder) {
            std::size_t dot = name.rfind(u'.');
            type = u"File";
            // "report.pdf" gives "PDF File"; ".bashrc" and "a." give "File". Only ASCII letters
            // are raised to capitals.
            if (dot != String::npos && dot + 1 < name.size() && dot > 0) {
                String ext = name.substr(dot + 1);
                for (auto& c : ext)
                    if (c >= u'a' && c <= u'z') c = Char(c - 32);
                type = ext + u" File";
            }
        }
        std::size_t n = std::min<std::size_t>(type.size(), 79);
        std::copy(type.begin(), type.begin() + n, Info->szTypeName);
    }
    // Only the folder bit is ever set; files report 0.
    if (Flags & SHGFI_ATTRIBUTES) Info->dwAttributes = folder ? 0x20000000u /* SFGAO_FOLDER */ : 0u;
    return 1;
}
