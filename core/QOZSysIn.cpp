/*
 * Answers questions about the running Windows system, its hardware and the running program by
 * calling the system for each request, and gives 0, an empty string or "(Unknown)" when a call
 * fails. The only shared state is the set of version flags and QOZSysPlatform; a static object
 * fills them through QOZSIInitVersions when this unit's globals are initialised, and
 * QOZSIPlatformStr reads them back through the name table. GetSystemInfoString sends an info kind
 * to the matching query, and QOZSIInfoToString gives that kind's caption. The non-client routines
 * build a caption rectangle from window styles and system metrics, then pass it to
 * QOZNCCalcTextArea to find the text area.
 */
#include "core/QOZSysIn.h"

#include "core/QOZProcs.h"
#include "core/QOZStrings.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinBase.h"
#include "win/WinUser.h"

#include <chrono>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Indexed by TQOZSysPlatform, so its 18 entries must keep the enum's order; adding a platform
// means adding to both at the same position.
const Char* const sQOZSysPlatform[] = {
    u"Windows 95", u"Windows 98", u"Windows ME", u"Windows NT", u"Windows 2000", u"Windows XP",
    u"Windows 2003 Server", u"Windows Vista", u"Windows 2008 Server", u"Windows 7", u"Windows 2008R2 Server",
    u"Windows 8", u"Windows 2012 Server", u"Windows 8.1", u"Windows Server 2012 R2", u"Windows 10",
    u"Windows Server 2016", u"Windows Server 2019"};

// Constant-initialised, so they hold these defaults before StartUp runs and keep them if
// GetVersionEx fails (platform stays pfWin95).
bool QOZSIWindows7 = false, QOZSIWindows8 = false, QOZSIWindows81 = false, QOZSIWindows10 = false;
bool QOZSIWindowsNT = true;
bool QOZSIWindowsWindows7Up = false, QOZSIWindowsWindows8Up = false, QOZSIWindowsWindows10Up = false;
TQOZSysPlatform QOZSysPlatform = pfWin95;

namespace {
// Returned by the name queries and the registered owner and company queries when nothing can be
// read.
const Char* const SUnknown = u"(Unknown)";

// Zeroes the record and sets its size so the call fills the extended layout; false when the call
// fails, leaving the zeroed record.
bool VersionRecord(OSVERSIONINFOEXW& R) {
    R = {};
    R.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    return GetVersionEx(&R) != 0;
}

// Same pattern as VersionRecord: the length field must be set before the call or it fails.
bool MemStatus(MEMORYSTATUSEX& M) {
    M = {};
    M.dwLength = sizeof M;
    return GlobalMemoryStatusEx(&M) != 0;
}

// The constructor of this single instance classifies the running system once, during dynamic
// initialisation of this unit.
struct TStartUp {
    TStartUp() {
        OSVERSIONINFOEXW r;
        if (VersionRecord(r)) QOZSIInitVersions(r.dwMajorVersion, r.dwMinorVersion, r.dwBuildNumber, r.wProductType);
    }
} StartUp;
} // namespace

// Versions outside the classified ones keep the flags and the platform they had.
void QOZSIInitVersions(Cardinal Major, Cardinal Minor, Cardinal Build, Byte ProductType) {
    // Any product type other than workstation (domain controller, server) picks the server
    // platform.
    bool ws = ProductType == SI_WORKSTATION;
    if (Major == 6) {
        if (Minor == 1) {
            QOZSIWindows7 = true;
            QOZSysPlatform = ws ? pfWin7 : pfWin2008R2Server;
        } else if (Minor == 2) {
            QOZSIWindows8 = true;
            QOZSysPlatform = ws ? pfWin8 : pfWin2012Server;
        } else if (Minor == 3) {
            QOZSIWindows81 = true;
            QOZSysPlatform = ws ? pfWin81 : pfWin2012R2Server;
        }
    } else if (Major >= 10 && Major <= 100 && Minor <= 100) {
        QOZSIWindows10 = true;
        // Server builds from 17763 on count as 2019, earlier ones as 2016; for example Major 10,
        // Build 17763, ProductType 3 gives pfWin2019server.
        QOZSysPlatform = ws ? pfWin10 : (Build >= 17763 ? pfWin2019server : pfWin2016Server);
    }
    // Unlike the flags above, which are only ever set to true, these three are recomputed on every
    // call; for example 6.1 gives 7Up true, 8Up false, 10Up false.
    QOZSIWindowsWindows7Up = (Major == 6 && Minor >= 1) || Major >= 7;
    QOZSIWindowsWindows8Up = (Major == 6 && Minor >= 2) || Major >= 7;
    QOZSIWindowsWindows10Up = Major >= 10;
}

// Reads a fresh version record on each call; 0 both for a failed read and for a selector outside
// the switch.
Cardinal QOZGetVersionInfo(TQOZVersionInfoTypes Selector) {
    OSVERSIONINFOEXW r;
    if (!VersionRecord(r)) return 0;
    switch (Selector) {
    case viMajorVersion: return r.dwMajorVersion;
    case viMinorVersion: return r.dwMinorVersion;
    case viPlatformID: return r.dwPlatformId;
    case viBuildNumber: return r.dwBuildNumber;
    case viSPMajor: return r.wServicePackMajor;
    case viSPMinor: return r.wServicePackMinor;
    case viSuiteMask: return r.wSuiteMask;
    case viProductType: return r.wProductType;
    }
    return 0;
}

Byte QOZSIProductType() { return Byte(QOZGetVersionInfo(viProductType)); }
String QOZSIVersionStr() {
    // Major and minor joined by a dot, such as "10.0".
    return Format(u"%d.%d", {Integer(QOZGetVersionInfo(viMajorVersion)), Integer(QOZGetVersionInfo(viMinorVersion))});
}
Cardinal QOZSIPlatformID() { return QOZGetVersionInfo(viPlatformID); }
// Reads the name table at the current classification, which stays valid because QOZSysPlatform
// only ever holds enum values.
String QOZSIPlatformStr() { return sQOZSysPlatform[QOZSysPlatform]; }

// Each expansion defines a query that fills a fresh MEMORYSTATUSEX and returns one byte count, or
// 0 if the status call fails.
#define MEMQ(Name, Field)                                                                                    \
    Int64 Name() {                                                                                           \
        MEMORYSTATUSEX m;                                                                                    \
        return MemStatus(m) ? Int64(m.Field) : 0;                                                            \
    }
MEMQ(QOZSIMemTotal, ullTotalPhys)
MEMQ(QOZSIMemFree, ullAvailPhys)
MEMQ(QOZSIMemPageTotal, ullTotalPageFile)
MEMQ(QOZSIMemPageFree, ullAvailPageFile)
MEMQ(QOZSIMemVirtTotal, ullTotalVirtual)
MEMQ(QOZSIMemVirtFree, ullAvailVirtual)
#undef MEMQ
Byte QOZSIMemLoaded() {
    MEMORYSTATUSEX m;
    return MemStatus(m) ? Byte(m.dwMemoryLoad) : 0;
}

// The resource library of old systems is never present.
Byte QOZSIFreeSysRes() { return 100; }
Byte QOZSIFreeGDIRes() { return 100; }
Byte QOZSIFreeUserRes() { return 100; }

Byte QOZSIColorDepth() {
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    // Colour bits are planes times bits per pixel, for example 1 × 32 = 32.
    int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return Byte(bits);
}

bool QOZSIFontSmoothing() {
    BOOL on = FALSE;
    return SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &on, 0) && on;
}

Integer QOZSIScreenSaverDelay() {
    constexpr UINT SPI_GETSCREENSAVETIMEOUT_ = 0x000E;
    UINT seconds = 0;
    SystemParametersInfo(SPI_GETSCREENSAVETIMEOUT_, 0, &seconds, 0);
    // The timeout is read in seconds and truncated to whole minutes: 90 s gives 1, and a failed
    // call leaves 0.
    return Integer(seconds / 60);
}

// The toggle state is the low bit of GetKeyState; the low byte is compared with 1, so a toggled
// key gives true.
bool QOZSINumLock() { return (GetKeyState(VK_NUMLOCK) & 0xFF) == 1; }
bool QOZSICapsLock() { return (GetKeyState(VK_CAPITAL) & 0xFF) == 1; }
bool QOZSIScrollLock() { return (GetKeyState(VK_SCROLL) & 0xFF) == 1; }

Byte QOZSIProcessorCount() {
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    return Byte(si.dwNumberOfProcessors);
}

String QOZSIProcessorTypeStr() {
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    switch (si.dwProcessorType) {
    case 386: return u"Intel 386";
    case 486: return u"Intel 486";
    case 586: return u"Intel Pentium";
    case 2000:
    case 3000:
    // The three MIPS codes are printed as "Mips R" plus the code, such as "Mips R4000"; unknown
    // codes come back as the bare number.
    case 4000: return u"Mips R" + IntToStr(Integer(si.dwProcessorType));
    case 21064: return u"Alpha 21064";
    default: return IntToStr(Integer(si.dwProcessorType));
    }
}

UInt64 QOZSIRdtsc() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    // On other processors the steady clock's tick count is read instead of the time-stamp counter.
    return UInt64(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Measured at the caller's own priority (raising it would starve the rest of the machine) and
// with the whole 64-bit counter difference, which passes 32 bits on any processor above 8 GHz
// per half-second measurement.
double QOZSIGetCPUSpeed() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    UInt64 start = QOZSIRdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(DelayTime));
    UInt64 stop = QOZSIRdtsc();
    // Counter ticks divided by elapsed microseconds (DelayTime ms × 1000), that is, ticks per
    // microsecond: 1,500,000,000 ticks over 500 ms gives 3000.
    return double(stop - start) / (DelayTime * 1000.0);
}

void QOZSIDriveInfo(const String& Drive, TQOZDriveInfo& Info) {
    // Reset first, so any query that fails below leaves its fields at 0.
    Info = TQOZDriveInfo();
    Info.ditype = GetDriveType(Drive.c_str());
    if (Info.ditype == DRIVE_UNKNOWN || Info.ditype == DRIVE_NO_ROOT_DIR) return;
    // Space queries take only the first three characters, uppercased: "c:\data" becomes "C:\".
    String root = QOZUpperCase(Drive.substr(0, 3));
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    if (GetDiskFreeSpace(root.c_str(), &spc, &bps, &freeClusters, &total)) {
        Info.diSectorsPerCluster = spc;
        Info.diBytesPerSector = bps;
    }
    UInt64 avail = 0, totalBytes = 0, freeBytes = 0;
    if (GetDiskFreeSpaceEx(root.c_str(), &avail, &totalBytes, &freeBytes)) {
        Info.diTotalSpace = Int64(totalBytes);
        Info.diFreeSpace = Int64(freeBytes);
    }
}

String QOZSITempPath() { return SysTempPath(); }

String QOZGetLongPathName(const String& Path) {
    // A backslash anywhere fixes backslash as the delimiter; disk lookup below happens only when
    // that delimiter equals PathDelim.
    const Char delim = Path.find(u'\\') != String::npos ? u'\\' : PathDelim;
    String p = Path;
    // A root ("/", "C:", "C:\") or an empty rest answers itself without the trailing delimiter.
    std::size_t driveLen = p.size() >= 2 && p[1] == u':' ? 2 : 0;
    String rest = p.substr(driveLen);
    while (!rest.empty() && rest.back() == delim) rest.pop_back();
    // An empty path stays empty, a drive root gives "C:", and a delimiter-only path gives one
    // delimiter.
    if (rest.empty()) return driveLen ? p.substr(0, 2) : (p.empty() ? p : String(1, delim));
    p = p.substr(0, driveLen) + rest;
    // Splits into parent and last name; for "C:\a\b" the cut is at 4, the parent "C:\a" recurses
    // to "C:\a" via "C:", and the result is built back as "C:" + "\" + "a" + "\" + "b".
    std::size_t cut = p.rfind(delim);
    String folder = cut == String::npos ? String() : p.substr(0, cut);
    String name = cut == String::npos ? p : p.substr(cut + 1);
    // A cut at 0 means a name directly under the root, as in "/usr", so there is no parent to
    // resolve and the result starts with the delimiter.
    String longFolder = cut == String::npos ? String() : (cut == 0 ? String() : QOZGetLongPathName(folder));
    String found = name;
    TSearchRec sr;
    // FindFirst returns the on-disk spelling of the last component; when it finds nothing, the
    // given name is kept.
    if (delim == PathDelim && FindFirst(p, faAnyFile, sr) == 0) {
        found = sr.Name;
        FindClose(sr);
    }
    return cut == String::npos ? found : longFolder + delim + found;
}
String QOZSISystemDirectory() { return QOZSystemDirectory(); }

namespace {
// Tries a buffer of Start characters plus a terminator; when the call reports a too-small buffer,
// it has written the needed size into n, so one retry with n + 1 zeroed characters follows.
template <class F> String NameQuery(DWORD Start, F Query) {
    std::vector<Char> buffer(Start + 1);
    DWORD n = Start;
    if (Query(buffer.data(), &n)) return String(buffer.data());
    DWORD err = GetLastError();
    if (err != ERROR_INSUFFICIENT_BUFFER && err != ERROR_BUFFER_OVERFLOW && err != ERROR_MORE_DATA) return SUnknown;
    // Any other error, or a second failure, gives "(Unknown)".
    buffer.assign(n + 1, 0);
    if (Query(buffer.data(), &n)) return String(buffer.data());
    return SUnknown;
}
} // namespace

String QOZSIUserName() { return NameQuery(64, [](LPWSTR b, DWORD* n) { return GetUserName(b, n); }); }
String QOZSIComputerName() { return NameQuery(16, [](LPWSTR b, DWORD* n) { return GetComputerName(b, n); }); }
// This system keeps no registered owner or organisation.
String QOZSIRegisteredOwner() { return SUnknown; }
String QOZSIRegisteredCompany() { return SUnknown; }

String QOZSIVersionInfo(TQOZVersionInfoType Selector) {
    // Version resources are read from the running program's own file.
    String file = ParamStr(0);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
    if (size == 0) return String();
    std::vector<Byte> block(size);
    if (!GetFileVersionInfo(file.c_str(), handle, size, block.data())) return String();
    void* p = nullptr;
    UINT len = 0;
    if (Selector >= viFileVersion) {
        if (!VerQueryValue(block.data(), u"\\", &p, &len) || !p) return String();
        auto* fi = static_cast<VS_FIXEDFILEINFO*>(p);
        String major = IntToStr(Integer(HiWord(fi->dwFileVersionMS))), minor = IntToStr(Integer(LoWord(fi->dwFileVersionMS)));
        String release = IntToStr(Integer(HiWord(fi->dwFileVersionLS))), build = IntToStr(Integer(LoWord(fi->dwFileVersionLS)));
        if (Selector == viFileVersion) return major + u"." + minor;
        if (Selector == viFileVersionFull) return major + u"." + minor + u"." + release + u"." + build;
        return major + u"." + minor + u" (Build " + release + u"." + build + u")";
    }
    // Used when the file names no translation.
    String table = u"\\StringFileInfo\\040904E4\\";
    if (VerQueryValue(block.data(), u"\\VarFileInfo\\Translation", &p, &len) && p && len >= 4) {
        auto* w = static_cast<WORD*>(p);
        // The first translation entry's language and code page words, as four hex digits each,
        // name the string table to read.
        table = u"\\StringFileInfo\\" + Format(u"%.4X%.4X", {Integer(w[0]), Integer(w[1])}) + u"\\";
    }
    static const Char* const names[] = {u"CompanyName", u"ProductName", u"ProductVersion", u"LegalCopyright",
                                        u"LegalTradeMarks", u"FileDescription", u"Comments"};
    // Selectors below viFileVersion are 0 to 6 and match the seven names in order.
    String path = table + names[Selector];
    if (!VerQueryValue(block.data(), path.c_str(), &p, &len) || !p) return String();
    return String(static_cast<const Char*>(p));
}

String QOZGetLocalInfo(Integer Index) {
    static const LCTYPE items[] = {
        LOCALE_ICALENDARTYPE, LOCALE_ICURRDIGITS, LOCALE_ICURRENCY, LOCALE_IDIGITS, LOCALE_IFIRSTDAYOFWEEK,
        LOCALE_IFIRSTWEEKOFYEAR, LOCALE_ILZERO, LOCALE_IMEASURE, LOCALE_INEGCURR, LOCALE_INEGNUMBER, LOCALE_ITIME,
        LOCALE_S1159, LOCALE_S2359, LOCALE_SCURRENCY, LOCALE_SDATE, LOCALE_SDECIMAL, LOCALE_SGROUPING, LOCALE_SLIST,
        LOCALE_SLONGDATE, LOCALE_SMONDECIMALSEP, LOCALE_SMONGROUPING, LOCALE_SMONTHOUSANDSEP, LOCALE_SNEGATIVESIGN,
        LOCALE_SPOSITIVESIGN, LOCALE_SSHORTDATE, LOCALE_STHOUSAND, LOCALE_STIME, LOCALE_STIMEFORMAT};
    // 28 entries, so only 0 to 27 select an item; any other index passes 0 to the locale lookup.
    LCTYPE item = (Index >= 0 && Index <= 27) ? items[Index] : 0;
    return GetLocaleString(GetThreadLocale(), item);
}

double QOZSITimeElapsedSinceBoot() {
    Int64 count = 0, freq = 0;
    if (!QueryPerformanceFrequency(&freq) || freq == 0 || !QueryPerformanceCounter(&count)) return 0;
    // Counter value in seconds, divided by 86400 to give days as TDateTime counts them: 3600 s
    // gives about 0.0417.
    return double(count) / double(freq) / 86400.0;
}

TDateTime QOZSILastBootTime() {
    double days = QOZSITimeElapsedSinceBoot();
    // 0 when the elapsed time cannot be read.
    return days > 0 ? Now() - days : 0;
}

Integer QOZNCBITMAPWIDTH() { return GetSystemMetrics(SM_CXSIZE); }
Integer QOZNCCAPTIONHEIGHT() { return GetSystemMetrics(SM_CYCAPTION); }
Integer QOZNCDLGBORDERWIDTH() { return GetSystemMetrics(SM_CXDLGFRAME); }
Integer QOZNCDLGBORDERHEIGHT() { return GetSystemMetrics(SM_CYDLGFRAME); }
Integer QOZNCFIXBORDERWIDTH() { return GetSystemMetrics(SM_CXBORDER); }
Integer QOZNCFIXBORDERHEIGHT() { return GetSystemMetrics(SM_CYBORDER); }
Integer QOZNCSIZEBORDERWIDTH() { return GetSystemMetrics(SM_CXFRAME); }
Integer QOZNCSIZEBORDERHEIGHT() { return GetSystemMetrics(SM_CYFRAME); }
Integer QOZNCSMALLCAPTIONHEIGHT() { return GetSystemMetrics(SM_CYSMCAPTION); }
Integer QOZNCSMALLBITMAPWIDTH() { return GetSystemMetrics(SM_CXSMSIZE); }
Integer QOZNCCAPTIONICONWIDTH() { return GetSystemMetrics(SM_CXSMICON); }

namespace {
// A divisor of 0 is treated as 1; integer division, so 8589934592 with 1048576 gives "8192".
String Num(Int64 V, Integer Divisor) { return IntToStr(V / (Divisor == 0 ? 1 : Divisor)); }
String OnOff(bool V) { return V ? u"On" : u"Off"; }
String FloatText(double V) { return QOZTrim(FloatToStrF(V, ffGeneral, 15, 0)); }
} // namespace

// Divisor scales only numeric kinds and Fmt is used only by the two date-time kinds; a kind
// outside the switch gives an empty string.
String GetSystemInfoString(TQOZInfoType Kind, Integer Divisor, const String& Fmt) {
    switch (Kind) {
    case itUser: return QOZSIUserName();
    case itWinDir: return QOZWindowsDirectory();
    case itCurrentDir32: return GetCurrentDir();
    case itCurrentDiskFree32:
    case itCurrentDiskSize32: {
        UInt64 avail = 0, total = 0, freeBytes = 0;
        String dir = GetCurrentDir();
        if (!GetDiskFreeSpaceEx(dir.c_str(), &avail, &total, &freeBytes)) return u"0";
        return Num(Int64(Kind == itCurrentDiskFree32 ? freeBytes : total), Divisor);
    }
    case itSystemDir: return QOZSISystemDirectory();
    case itReg_Owner32: return QOZSIRegisteredOwner();
    case itReg_Company32: return QOZSIRegisteredCompany();
    case itVersion: return QOZSIVersionStr();
    case itColorDepth: return Num(QOZSIColorDepth(), Divisor);
    case itScreenSaverDelay: return Num(QOZSIScreenSaverDelay(), Divisor);
    case itMemSize: return Num(QOZSIMemTotal(), Divisor);
    case itFreeSysRes: return Num(QOZSIFreeSysRes(), Divisor);
    case itFreeGDIRes: return Num(QOZSIFreeGDIRes(), Divisor);
    case itFreeUserRes: return Num(QOZSIFreeUserRes(), Divisor);
    case itComputerName32: return QOZSIComputerName();
    case itMajorVerNr32: return Num(QOZGetVersionInfo(viMajorVersion), Divisor);
    // Only the low 16 bits of the build number are reported.
    case itBuildNr32: return Num(QOZGetVersionInfo(viBuildNumber) & 0xFFFF, Divisor);
    case itMemLoaded32: return Num(QOZSIMemLoaded(), Divisor);
    case itMemFree32: return Num(QOZSIMemFree(), Divisor);
    case itMemPageFree32: return Num(QOZSIMemPageFree(), Divisor);
    case itMemPageTotal32: return Num(QOZSIMemPageTotal(), Divisor);
    case itMemVirtFree32: return Num(QOZSIMemVirtFree(), Divisor);
    case itMemVirtTotal32: return Num(QOZSIMemVirtTotal(), Divisor);
    case itPlatformID32: return Num(QOZSIPlatformID(), Divisor);
    case itPlatform32: return QOZSIPlatformStr();
    case itProcessorCont32: return Num(QOZSIProcessorCount(), Divisor);
    case itProcessor32: return QOZSIProcessorTypeStr();
    case itTempPath32: return QOZSITempPath();
    case itDOSVersion: return u"Win32";
    case itNumLock: return OnOff(QOZSINumLock());
    case itCapsLock: return OnOff(QOZSICapsLock());
    case itScroll: return OnOff(QOZSIScrollLock());
    case itCurrentDateTime: return FormatDateTime(Fmt, Now());
    case itProgCompany: return QOZSIVersionInfo(viCompany);
    case itProgName: return QOZSIVersionInfo(viName);
    case itProgVersion: return QOZSIVersionInfo(viVersion);
    case itFileVersion: return QOZSIVersionInfo(viFileVersion);
    case itFileVersionFull: return QOZSIVersionInfo(viFileVersionFull);
    case itFileVersionBuild: return QOZSIVersionInfo(viFileVersionBuild);
    case itProgCopyright: return QOZSIVersionInfo(viCopyright);
    case itProgTrademark: return QOZSIVersionInfo(viTrademark);
    case itProgDescription: return QOZSIVersionInfo(viDescription);
    case itProgComments: return QOZSIVersionInfo(viComments);
    // Unlike Num, this divides as a floating-point value, so fractions survive.
    case itCPUSpeed: return FloatText(QOZSIGetCPUSpeed() / (Divisor == 0 ? 1 : Divisor));
    case itTimeElapsedSinceBoot: return FloatText(QOZSITimeElapsedSinceBoot());
    case itLastBootTime: return FormatDateTime(Fmt, QOZSILastBootTime());
    }
    return String();
}

String QOZSIInfoToString(TQOZInfoType Kind) {
    static const Char* const captions[] = {
        u"Username", u"Windows directory", u"Current directory", u"Free space on current disk",
        u"Disk size of current Disk", u"System directory", u"Registered owner", u"Registered company", u"Version",
        u"Colordepth (in bits)", u"Screensaver delay", u"Memory size", u"Free system resources",
        u"Free GDI resources", u"Free user resources", u"Computername", u"Major version", u"Build", u"Memory loaded",
        u"Memory free", u"Free memory pages", u"Total memory pages", u"Free virtual memory", u"Total virtual memory",
        u"Platform ID", u"Platform", u"Number of processors", u"Processor", u"Temp path", u"DOS version", u"NumLock",
        u"CapsLock", u"ScrollLock", u"Date and time", u"CompanyName", u"ProductName", u"Version", u"Version",
        u"Version", u"Version", u"Copyright", u"LegalTrademark", u"FileDescription", u"Comments", u"CPU Speed"};
    // Kinds after itCPUSpeed have no caption and get an empty string.
    return Kind <= itCPUSpeed ? String(captions[Kind]) : String();
}

void QOZNCCalcTextArea(HWND Wnd, const TRect& Caption, DWORD Style, TRect& Out, Word& Flags, DWORD ExStyle) {
    // A missing or hidden window gets an empty rectangle and leaves Flags untouched.
    if (!IsWindow(Wnd) || !IsWindowVisible(Wnd)) {
        Out = TRect();
        return;
    }
    int b = GetSystemMetrics(SM_CXBORDER);
    // c is one caption-button width, small or normal as the caption is; the right edge gives up
    // button room measured in c and border widths b.
    int c = GetSystemMetrics((Flags & NC_SMALLCAPTION) ? SM_CXSMSIZE : SM_CXSIZE);
    Out = Caption;
    if (Style & WS_SYSMENU) {
        bool iconic = IsIconic(Wnd);
        // An iconic window keeps its right edge; otherwise the close button and three borders are
        // removed.
        if (!iconic) Out.Right -= c + 3 * b;
        // NC_HASICON and NC_ISICONIC are only ever added, so a Flags value reused across calls
        // keeps bits from earlier windows.
        if (((Style & WS_THICKFRAME) && !(Flags & NC_SMALLCAPTION)) || (Flags & NC_SINGLEBORDER)) {
            Flags |= NC_HASICON;
            Out.Left += GetSystemMetrics(SM_CXSMICON) + GetSystemMetrics(SM_CXFRAME);
            if (iconic) Flags |= NC_ISICONIC;
            else Out.Left += b;
        }
        // Minimize and maximize boxes take two more buttons; without them, a context-help button
        // takes one button and a border.
        if (Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) Out.Right -= 2 * c;
        else if (ExStyle & WS_EX_CONTEXTHELP) Out.Right -= b + c;
        if (ExStyle & WS_EX_TOOLWINDOW) {
            Out.Left += 4 * b;
            Out.Top += 3 * b;
            Out.Right -= 2 * b;
        }
    } else {
        Out.Left += 2 * b;
    }
    // A left edge that nothing moved still gets a two-border margin: with b 1, c 18, a 0..200
    // caption, system menu and min/max boxes, the text spans 2..143.
    if (Out.Left == Caption.Left) Out.Left += 2 * b;
}

void QOZNCCalcDrawingArea(HWND Wnd, TRect& Caption, TRect& Text, Word& Flags) {
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    DWORD style = DWORD(GetWindowLongPtr(Wnd, GWL_STYLE));
    DWORD ex = DWORD(GetWindowLongPtr(Wnd, GWL_EXSTYLE));
    // Window coordinates: the caption starts at the window's top-left corner, as wide as the
    // window and one caption height tall.
    Caption = TRect(0, 0, wr.Width(), GetSystemMetrics(SM_CYCAPTION));
    if (ex & WS_EX_TOOLWINDOW) {
        Caption = TRect(0, 0, wr.Width(), GetSystemMetrics(SM_CYSMCAPTION));
        Flags |= NC_SMALLCAPTION;
    }
    int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    if (style & WS_THICKFRAME) {
        int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
        // The caption moves inward by the frame and shifts down by it, losing one border of
        // height: caption height 23, fy 4 and by 1 give Top 4 and Bottom 26.
        Caption = TRect(Caption.Left + fx, Caption.Top + fy, Caption.Right - fx, Caption.Bottom + fy - by);
    } else if (ex & WS_EX_DLGMODALFRAME) {
        int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
        Caption = TRect(Caption.Left + fx, Caption.Top + fy, Caption.Right - fx, Caption.Bottom + fy - by);
    } else {
        // Without a thick or modal frame, three borders inset each side and the bottom moves down
        // by two.
        Caption = TRect(Caption.Left + 3 * bx, Caption.Top + 3 * by, Caption.Right - 3 * bx, Caption.Bottom + 2 * by);
    }
    QOZNCCalcTextArea(Wnd, Caption, style, Text, Flags, ex);
    // NC_ISICONIC is set by the text routine, so this check must follow that call.
    if (Flags & NC_ISICONIC) {
        Caption.Bottom -= by;
        Text.Bottom = Caption.Bottom;
    }
    // Caption.Right is clipped to the text's right edge, so the caption stops short of the
    // buttons.
    if (Flags & NC_ADJUSTRIGHT) Caption.Right = Text.Right;
    // With an icon, the caption starts where the text starts and the text moves two more borders
    // to the right.
    if ((Flags & NC_HASICON) && (Flags & NC_ADJUSTLEFT)) {
        Caption.Left = Text.Left;
        Text.Left += 2 * bx;
    }
}
