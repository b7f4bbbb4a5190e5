// System queries answered from Linux: version, names, folders, memory, processors, time.

#include "win/WinBase.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Copies S with its terminating zero into a caller's buffer of Size characters.
// Returns false, with Needed set to the size required (zero included), when it does not fit.
bool CopyOut(const String& S, Char* Buffer, std::size_t Size, std::size_t& Needed) {
    // Needed counts the terminating zero, so "abc" needs 4.
    Needed = S.size() + 1;
    // A null Buffer fails whatever Size says, which lets callers ask for the required size first.
    if (!Buffer || Size < Needed) return false;
    std::copy(S.begin(), S.end(), Buffer);
    Buffer[S.size()] = 0;
    return true;
}

// Platform convention for the path queries: length copied, or the size needed when too small.
DWORD PathResult(const String& S, Char* Buffer, std::size_t Size) {
    std::size_t needed;
    // With "/tmp/" (5 characters), Size 5 returns 6 and writes nothing; Size 6 copies the path and
    // returns 5.
    if (!CopyOut(S, Buffer, Size, needed)) return DWORD(needed);
    return DWORD(S.size());
}

// Runs mkdir on each prefix that ends before a '/', then on the whole path. Index 0 is skipped so
// "/" itself is never created. For "/a/b" this makes "/a", then "/a/b". EEXIST counts as success,
// so repeating the call does no harm.
bool MakeDirs(const std::string& path) {
    std::string cur;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            cur = path.substr(0, i);
            if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// Guards gWindowsRoot, which is written by SetWindowsDirectoryRoot or filled lazily with the
// default.
std::mutex gFolderLock;
String gWindowsRoot;

String DefaultWindowsRoot() {
    std::string base;
    // Unset and empty variables are treated alike. With HOME=/home/x and no XDG_DATA_HOME the root
    // is /home/x/.local/share/qoz/Windows.
    if (const char* x = getenv("XDG_DATA_HOME"); x && *x) base = x;
    else if (const char* h = getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
    else base = "/tmp";
    return UTF8Decode(base + "/qoz/Windows");
}

String EnsureFolder(const String& folder) {
    // The result of MakeDirs is ignored, so the path is returned even when it could not be
    // created.
    MakeDirs(UTF8Encode(folder));
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Version

namespace {
// Shared by both structure forms. The service-pack string is cleared to all zeros.
template <class Info> void FillVersion(Info* info) {
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), Char(0));
}
} // namespace

BOOL GetVersionEx(OSVERSIONINFOW* Info) {
    if (!Info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The overloads choose by dwOSVersionInfoSize. Each forwards only when the size matches the
    // other form's exact size, so they cannot call each other in a loop.
    if (Info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW))
        return GetVersionEx(reinterpret_cast<OSVERSIONINFOEXW*>(Info));
    if (Info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    FillVersion(Info);
    return TRUE;
}

BOOL GetVersionEx(OSVERSIONINFOEXW* Info) {
    if (!Info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOW))
        return GetVersionEx(reinterpret_cast<OSVERSIONINFOW*>(Info));
    if (Info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    FillVersion(Info);
    Info->wServicePackMajor = 0;
    Info->wServicePackMinor = 0;
    Info->wSuiteMask = 0x0100; // VER_SUITE_SINGLEUSERTS, as a workstation reports
    Info->wProductType = VER_NT_WORKSTATION;
    Info->wReserved = 0;
    return TRUE;
}

// Major version sits in the low byte, minor in the next byte, and the build in the high word.
DWORD GetVersion() { return 10u | (0u << 8) | (DWORD(19045) << 16); }

// ---------------------------------------------------------------------------------------------
// Names and folders

String SysComputerName() {
    // The buffer has one spare zero and gethostname gets one less than its size, so the name stays
    // terminated even if truncated.
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return u"LOCALHOST";
    // The platform's computer names are the upper-cased host name without the domain.
    std::string s = buf;
    // With no dot, find returns npos and substr keeps the whole name; "box.lan" becomes "BOX".
    s = s.substr(0, s.find('.'));
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return UTF8Decode(s);
}

String SysUserName() {
    struct passwd pw, *result = nullptr;
    char buf[4096];
    // Falls back to $USER, then to "user".
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
        return UTF8Decode(result->pw_name);
    if (const char* u = getenv("USER"); u && *u) return UTF8Decode(u);
    return u"user";
}

String SysTempPath() {
    std::string t = "/tmp";
    // TMPDIR counts only when it is an absolute path. A trailing slash is added, so /var/tmp
    // becomes "/var/tmp/".
    if (const char* x = getenv("TMPDIR"); x && *x && x[0] == '/') t = x;
    if (t.back() != '/') t.push_back('/');
    return UTF8Decode(t);
}

String SysModuleFileName() {
    char buf[PATH_MAX];
    // readlink does not add a terminator, so its returned length is passed along explicitly.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return u"";
    return UTF8ToString(buf, std::size_t(n));
}

BOOL GetComputerName(LPWSTR Buffer, DWORD* Size) {
    if (!Size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    String name = SysComputerName();
    std::size_t needed;
    // On overflow Size receives the size needed including the zero.
    if (!CopyOut(name, Buffer, *Size, needed)) {
        *Size = DWORD(needed);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    *Size = DWORD(name.size()); // without the zero, as the platform answers
    return TRUE;
}

BOOL GetUserName(LPWSTR Buffer, DWORD* Size) {
    if (!Size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    String name = SysUserName();
    std::size_t needed;
    // Unlike GetComputerName, Size is set to the needed size on both success and failure.
    bool ok = CopyOut(name, Buffer, *Size, needed);
    *Size = DWORD(needed); // with the zero, as the platform answers
    if (!ok) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPath(DWORD BufferLength, LPWSTR Buffer) { return PathResult(SysTempPath(), Buffer, BufferLength); }

void SetWindowsDirectoryRoot(const String& Folder) {
    std::lock_guard g(gFolderLock);
    // Trailing slashes are stripped but a lone "/" is kept; "/srv/win//" becomes "/srv/win".
    gWindowsRoot = Folder;
    while (gWindowsRoot.size() > 1 && gWindowsRoot.back() == u'/') gWindowsRoot.pop_back();
}

String WindowsDirectoryRoot() {
    std::lock_guard g(gFolderLock);
    // An explicitly set empty root also falls back to the default here.
    if (gWindowsRoot.empty()) gWindowsRoot = DefaultWindowsRoot();
    return gWindowsRoot;
}

UINT GetWindowsDirectory(LPWSTR Buffer, UINT Size) {
    // Every call creates the folder on disk if it is missing.
    return PathResult(EnsureFolder(WindowsDirectoryRoot()), Buffer, Size);
}

UINT GetSystemDirectory(LPWSTR Buffer, UINT Size) {
    return PathResult(EnsureFolder(WindowsDirectoryRoot() + u"/System32"), Buffer, Size);
}

DWORD GetModuleFileName(HMODULE, LPWSTR Filename, DWORD Size) {
    String path = SysModuleFileName();
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Reached only after the path is known, so the error tells "no path" apart from "no room".
    if (!Filename || Size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The platform truncates to the buffer and reports ERROR_INSUFFICIENT_BUFFER.
    std::size_t n = std::min<std::size_t>(path.size(), Size - 1);
    std::copy(path.begin(), path.begin() + n, Filename);
    Filename[n] = 0;
    SetLastError(n < path.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return DWORD(n < path.size() ? Size : n);
}

// ---------------------------------------------------------------------------------------------
// Memory and processors

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* Buffer) {
    if (!Buffer || Buffer->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo si;
    if (sysinfo(&si) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // A mem_unit of zero is treated as 1 so the byte counts do not collapse to 0.
    UInt64 unit = si.mem_unit ? si.mem_unit : 1;
    UInt64 total = UInt64(si.totalram) * unit;
    UInt64 avail = UInt64(si.freeram + si.bufferram) * unit;
    // MemAvailable is the better measure of what programs can still get.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    UInt64 kb;
    // Each line reads as key, number and unit. The unit and the rest of the line are skipped, and
    // the free-plus-buffers estimate stays if MemAvailable is missing.
    while (meminfo >> key >> kb) {
        if (key == "MemAvailable:") {
            avail = kb * 1024;
            break;
        }
        meminfo.ignore(64, '\n');
    }
    // Keeps the load arithmetic from underflowing: avail never exceeds total.
    avail = std::min(avail, total);
    Buffer->ullTotalPhys = total;
    Buffer->ullAvailPhys = avail;
    // For example, 16 GiB total with 4 GiB available gives a load of 75.
    Buffer->dwMemoryLoad = total ? DWORD((total - avail) * 100 / total) : 0;
    Buffer->ullTotalPageFile = total + UInt64(si.totalswap) * unit;
    Buffer->ullAvailPageFile = avail + UInt64(si.freeswap) * unit;
    // A 64-bit process's user address space as the platform reports it (128 TB).
    Buffer->ullTotalVirtual = UInt64(1) << 47;
    // Used physical memory is subtracted from the 2^47 address space, clamped at zero.
    Buffer->ullAvailVirtual = Buffer->ullTotalVirtual - std::min(Buffer->ullTotalVirtual, total - avail);
    Buffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* Info) {
    if (!Info) return;
    *Info = SYSTEM_INFO{};
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    Info->wProcessorArchitecture = 9; // PROCESSOR_ARCHITECTURE_AMD64
    Info->dwPageSize = DWORD(sysconf(_SC_PAGESIZE));
    Info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    Info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>((std::uintptr_t(1) << 47) - 0x10001);
    // sysconf returns -1 on failure; zero or less is reported as one processor.
    Info->dwNumberOfProcessors = DWORD(cpus > 0 ? cpus : 1);
    // One bit per processor, so 8 processors give 0xFF. At 64 or more all bits are set, since
    // shifting by the full width is undefined.
    Info->dwActiveProcessorMask = Info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0)
                                                                   : (DWORD_PTR(1) << Info->dwNumberOfProcessors) - 1;
    Info->dwProcessorType = 8664; // PROCESSOR_AMD_X8664
    Info->dwAllocationGranularity = 65536;
    Info->wProcessorLevel = 6;
}

// ---------------------------------------------------------------------------------------------
// Time

namespace {
void ToSystemTime(const std::tm& t, int ms, SYSTEMTIME* out) {
    // tm counts years from 1900 and months from 0; SYSTEMTIME counts from 1.
    out->wYear = WORD(t.tm_year + 1900);
    out->wMonth = WORD(t.tm_mon + 1);
    out->wDayOfWeek = WORD(t.tm_wday);
    out->wDay = WORD(t.tm_mday);
    out->wHour = WORD(t.tm_hour);
    out->wMinute = WORD(t.tm_min);
    out->wSecond = WORD(t.tm_sec);
    out->wMilliseconds = WORD(ms);
}

void CopyName(const char* name, Char (&dest)[32]) {
    String s = UTF8Decode(name ? name : "");
    // At most 31 characters are copied and the rest is zero-filled, so the name is always
    // terminated.
    std::size_t n = std::min<std::size_t>(s.size(), 31);
    std::copy(s.begin(), s.begin() + n, dest);
    std::fill(dest + n, dest + 32, Char(0));
}

// The moment in [from, to) at which the UTC offset changes, found by bisection.
std::time_t FindTransition(std::time_t from, std::time_t to) {
    std::tm a;
    localtime_r(&from, &a);
    long offFrom = a.tm_gmtoff;
    while (to - from > 1) {
        std::time_t mid = from + (to - from) / 2;
        std::tm m;
        localtime_r(&mid, &m);
        if (m.tm_gmtoff == offFrom) from = mid;
        else to = mid;
    }
    return to;
}

// A transition in the platform's "n-th weekday of the month" form (5 = last), local time
// before the change.
SYSTEMTIME RuleOf(std::time_t when, long offsetBefore) {
    std::time_t local = when + offsetBefore;
    std::tm t;
    gmtime_r(&local, &t);
    SYSTEMTIME s{};
    s.wMonth = WORD(t.tm_mon + 1);
    s.wDayOfWeek = WORD(t.tm_wday);
    // The 1st–7th is occurrence 1 and the 8th–14th is occurrence 2. A day within the month's last
    // seven days becomes 5, so 25 March (31 days) gives 5, not 4.
    int occurrence = (t.tm_mday - 1) / 7 + 1;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = t.tm_year + 1900;
    // Adds one day to February in Gregorian leap years.
    int monthDays = kDays[t.tm_mon] + (t.tm_mon == 1 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
    if (t.tm_mday + 7 > monthDays) occurrence = 5;
    s.wDay = WORD(occurrence);
    s.wHour = WORD(t.tm_hour);
    s.wMinute = WORD(t.tm_min);
    return s;
}
} // namespace

void GetLocalTime(SYSTEMTIME* Time) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t;
    localtime_r(&ts.tv_sec, &t);
    ToSystemTime(t, int(ts.tv_nsec / 1000000), Time);
}

void GetSystemTime(SYSTEMTIME* Time) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t;
    gmtime_r(&ts.tv_sec, &t);
    ToSystemTime(t, int(ts.tv_nsec / 1000000), Time);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* Info) {
    if (!Info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *Info = TIME_ZONE_INFORMATION{};
    // Re-reads TZ so that tzname and localtime_r reflect it.
    tzset();
    std::time_t now = std::time(nullptr);
    std::tm nowTm;
    localtime_r(&now, &nowTm);
    // Scan the current year for changes of the UTC offset, day by day.
    std::tm jan{};
    jan.tm_year = nowTm.tm_year;
    jan.tm_mday = 1;
    // With isdst -1, mktime decides whether 1 January is in daylight time.
    jan.tm_isdst = -1;
    std::time_t start = std::mktime(&jan);
    long standardOff = LONG_MAX, daylightOff = LONG_MIN;
    std::time_t toDaylight = 0, toStandard = 0;
    std::tm prev;
    localtime_r(&start, &prev);
    for (int day = 1; day <= 366; ++day) {
        // Samples one instant per day. A change between two samples is then bisected within that
        // 24-hour window.
        std::time_t t = start + std::time_t(day) * 86400;
        std::tm cur;
        localtime_r(&t, &cur);
        standardOff = std::min<long>(standardOff, cur.tm_gmtoff);
        daylightOff = std::max<long>(daylightOff, cur.tm_gmtoff);
        if (cur.tm_gmtoff != prev.tm_gmtoff) {
            std::time_t at = FindTransition(t - 86400, t);
            if (cur.tm_gmtoff > prev.tm_gmtoff) toDaylight = at;
            else toStandard = at;
        }
        prev = cur;
    }
    // Today's offset also counts toward the standard offset.
    standardOff = std::min<long>(standardOff, nowTm.tm_gmtoff);
    // Bias is minutes added to local time to get UTC; UTC+1 (3600 s) gives -60.
    Info->Bias = LONG(-standardOff / 60);
    CopyName(tzname[0], Info->StandardName);
    CopyName(tzname[1], Info->DaylightName);
    // Without both transitions, or with no offset difference, only Bias and the names are filled
    // in.
    if (!toDaylight || !toStandard || daylightOff == standardOff) return TIME_ZONE_ID_UNKNOWN;
    // Daylight +7200 s against standard +3600 s gives -60.
    Info->DaylightBias = LONG(-(daylightOff - standardOff) / 60);
    Info->StandardBias = 0;
    // Each rule is given in the local time in force just before its change: standard time for the
    // start of daylight time, daylight time for its end.
    Info->DaylightDate = RuleOf(toDaylight, standardOff);
    Info->StandardDate = RuleOf(toStandard, daylightOff);
    return nowTm.tm_gmtoff == daylightOff ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
