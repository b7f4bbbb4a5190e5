/*
 * Exercises the Windows system-service layer as it runs on a POSIX host: version and name queries,
 * well-known folders, memory and drive figures, the time zone, the program's version table, the
 * shell opener, named file mappings, locale strings, desktop folders and library lookup. Each test
 * calls the Windows-style entry points and checks their buffer and error protocol, that is, the
 * return value read together with GetLastError. Several tests change process-wide state, such as
 * environment variables, the Windows directory root, the shell opener and FormatSettings, and most
 * of them undo it before returning. The mapping test forks a child and keeps the two processes in
 * step over two pipes.
 */
#include "win/ShellApi.h"
#include "win/WinGdi.h"
#include "win/WinBase.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The extended and the plain structure are both accepted and are told apart only by
// dwOSVersionInfoSize, so a caller must set that field before the call.
TEST(SysVersion, ReportsWindows10Workstation) {
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    // Pinning the size guards the layout: GetVersionEx identifies the structure by this field, so
    // a layout whose size changed would no longer be recognised.
    ASSERT_EQ(sizeof ex, 284u);
    ASSERT_TRUE(GetVersionEx(&ex));
    EXPECT_EQ(ex.dwMajorVersion, 10u);
    EXPECT_EQ(ex.dwMinorVersion, 0u);
    EXPECT_EQ(ex.dwBuildNumber, 19045u);
    EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    EXPECT_TRUE(GetVersionEx(&plain));
    EXPECT_EQ(plain.dwBuildNumber, 19045u);
    plain.dwOSVersionInfoSize = 12; // a size the platform does not know
    EXPECT_FALSE(GetVersionEx(&plain));
}

TEST(SysNames, BufferProtocols) {
    // Computer name: too small reports the size with the zero; success reports the length.
    DWORD size = 1;
    Char small[1];
    EXPECT_FALSE(GetComputerName(small, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    // size now holds the required size including the zero, so this buffer fits exactly; for a
    // 6-character name size is 7, and the successful call then sets have to 6.
    std::vector<Char> buf(size);
    DWORD have = size;
    ASSERT_TRUE(GetComputerName(buf.data(), &have));
    EXPECT_EQ(have + 1, size);
    EXPECT_EQ(String(buf.data()), SysComputerName());
    // The reported computer name contains no ASCII lowercase letter.
    for (Char c : SysComputerName()) EXPECT_FALSE(c >= u'a' && c <= u'z');

    // User name: the size with the zero either way.
    size = 0;
    // A null buffer with size 0 is the query form: the call fails and writes the needed size.
    EXPECT_FALSE(GetUserName(nullptr, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    buf.assign(size, 0);
    ASSERT_TRUE(GetUserName(buf.data(), &size));
    // Unlike GetComputerName, success here still counts the zero, so size is one more than the
    // name's length.
    EXPECT_EQ(size, SysUserName().size() + 1);
}

TEST(SysFolders, TempWindowsSystemAndModule) {
    Char buf[512];
    DWORD n = GetTempPath(512, buf);
    ASSERT_GT(n, 0u);
    // The temp path ends in a separator, and n counts characters without the terminating zero.
    EXPECT_EQ(buf[n - 1], u'/');
    EXPECT_EQ(GetTempPath(1, buf), n + 1); // too small: the size needed

    auto dir = std::filesystem::temp_directory_path() / ("qoz-win-" + std::to_string(getpid()));
    // The Windows and system folders are redirected under a folder named by the pid, so parallel
    // runs do not collide; by the time it is queried the folder exists on disk.
    SetWindowsDirectoryRoot(UTF8Decode(dir.string()));
    UINT w = GetWindowsDirectory(buf, 512);
    EXPECT_EQ(String(buf, w), UTF8Decode(dir.string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    UINT s = GetSystemDirectory(buf, 512);
    // The system folder is the System32 subfolder of that root.
    EXPECT_EQ(String(buf, s), UTF8Decode((dir / "System32").string()));
    std::filesystem::remove_all(dir);

    DWORD m = GetModuleFileName(nullptr, buf, 512);
    ASSERT_GT(m, 0u);
    EXPECT_NE(String(buf, m).find(u"test_platform_win"), String::npos);
    // With a 4-character buffer the name is cut to 3 characters plus a zero, the call returns the
    // buffer size 4 and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileName(nullptr, buf, 4), 4u); // truncated
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buf[3], 0);
}

TEST(SysMemory, StatusIsConsistent) {
    MEMORYSTATUSEX ms{};
    EXPECT_FALSE(GlobalMemoryStatusEx(&ms)); // dwLength not set
    ms.dwLength = sizeof ms;
    ASSERT_TRUE(GlobalMemoryStatusEx(&ms));
    EXPECT_GT(ms.ullTotalPhys, 0u);
    EXPECT_LE(ms.ullAvailPhys, ms.ullTotalPhys);
    EXPECT_LE(ms.dwMemoryLoad, 100u);
    // The page file total covers at least physical memory, and the page size must be a whole
    // multiple of 4096.
    EXPECT_GE(ms.ullTotalPageFile, ms.ullTotalPhys);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
    EXPECT_EQ(si.dwPageSize % 4096, 0u);
}

// Drive C maps to the filesystem root '/', and no other letter used here resolves to a folder.
TEST(SysDrives, RootIsDriveC) {
    DWORD mask = GetLogicalDrives();
    EXPECT_TRUE(mask & (1u << 2)); // C:
    EXPECT_FALSE(mask & 1u);       // no A:
    struct Case {
        const char16_t* root;
        UINT type;
    } cases[] = {
        {u"C:\\", DRIVE_FIXED}, {u"c:", DRIVE_FIXED}, {u"C:/", DRIVE_FIXED}, {u"/", DRIVE_FIXED},
        {u"Q:\\", DRIVE_NO_ROOT_DIR}, {u"relative", DRIVE_NO_ROOT_DIR},
    };
    // Backslash, slash, lower case or no separator all name C, and '/' itself counts as fixed; an
    // unmapped letter or a path without a drive gives DRIVE_NO_ROOT_DIR.
    for (auto& c : cases) EXPECT_EQ(GetDriveType(c.root), c.type) << UTF8Encode(c.root);
    EXPECT_EQ(DriveRootFolder(u'C'), u"/");
    // A letter with no mapping gives an empty string.
    EXPECT_EQ(DriveRootFolder(u'q'), u"");

    UInt64 avail = 0, total = 0, free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx(u"C:\\", &avail, &total, &free));
    EXPECT_GT(total, 0u);
    // The three figures must nest: available to the caller, then free, then total.
    EXPECT_LE(avail, free);
    EXPECT_LE(free, total);
    EXPECT_FALSE(GetDiskFreeSpaceEx(u"Q:\\", &avail, &total, &free));
    DWORD spc, bps, freeClusters, totalClusters;
    ASSERT_TRUE(GetDiskFreeSpace(u"C:\\", &spc, &bps, &freeClusters, &totalClusters));
    // The cluster form reports 512-byte sectors.
    EXPECT_EQ(bps, 512u);
    EXPECT_GE(spc, 1u);

    Char strings[256];
    DWORD len = GetLogicalDriveStrings(256, strings);
    ASSERT_GE(len, 4u);
    EXPECT_EQ(String(strings, 3), u"C:\\");
    EXPECT_EQ(strings[len], 0);

    Char fsName[32], label[32];
    DWORD serial, maxLen, flags;
    ASSERT_TRUE(GetVolumeInformation(u"C:\\", label, 32, &serial, &maxLen, &flags, fsName, 32));
    // The maximum component length is at least 255.
    EXPECT_GE(maxLen, 255u);
}

TEST(SysTime, TimeZoneBiasMatchesTheClock) {
    TIME_ZONE_INFORMATION tz;
    DWORD id = GetTimeZoneInformation(&tz);
    ASSERT_NE(id, TIME_ZONE_ID_INVALID);
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, while a Windows bias is minutes added to local time to
    // reach UTC, hence the negation: UTC+1 gives 3600 seconds and a bias of -60.
    long expected = -local.tm_gmtoff / 60;
    // In daylight time the reported Bias leaves out DaylightBias, so it is added before comparing
    // with the clock.
    LONG effective = tz.Bias + (id == TIME_ZONE_ID_DAYLIGHT ? tz.DaylightBias : 0);
    EXPECT_EQ(effective, expected);
    // Transition dates use the month and week-of-month form, where wDay runs from 1 to 5.
    if (id != TIME_ZONE_ID_UNKNOWN) {
        EXPECT_GE(tz.DaylightDate.wMonth, 1);
        EXPECT_LE(tz.DaylightDate.wDay, 5);
    }

    // A zone with daylight saving, computed from the zone rules.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // In the POSIX TZ string M3.5.0 is month 3, week 5, weekday 0 with the default 02:00, and
    // M10.5.0/3 ends at 03:00; these land in the date fields, and the offset -1 becomes Bias -60.
    id = GetTimeZoneInformation(&tz);
    EXPECT_NE(id, TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(tz.Bias, -60);
    EXPECT_EQ(tz.DaylightBias, -60);
    EXPECT_EQ(tz.DaylightDate.wMonth, 3);
    EXPECT_EQ(tz.DaylightDate.wDay, 5); // last Sunday
    EXPECT_EQ(tz.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(tz.DaylightDate.wHour, 2);
    EXPECT_EQ(tz.StandardDate.wMonth, 10);
    EXPECT_EQ(tz.StandardDate.wHour, 3);
    // Unsetting TZ and calling tzset returns this process to the host zone for the tests that
    // follow.
    unsetenv("TZ");
    tzset();
}

TEST(SysVersionTable, QueriesTheProgramsTable) {
    // The installed numbers come back packed two to a DWORD; for example, major 2 and minor 5
    // become 0x00020005.
    SetProgramVersionInfo(2, 5, 1, 77, {{u"CompanyName", u"Example Works"}, {u"FileVersion", u"2.5.1.77"}});
    String self = SysModuleFileName();
    DWORD handle;
    // Version data is read in two steps: first the size, then GetFileVersionInfo into a buffer of
    // that size.
    DWORD size = GetFileVersionInfoSize(self.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<Byte> block(size);
    ASSERT_TRUE(GetFileVersionInfo(self.c_str(), 0, size, block.data()));

    LPVOID p;
    UINT len;
    // The root path '\' yields the fixed-size record.
    ASSERT_TRUE(VerQueryValue(block.data(), u"\\", &p, &len));
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(p);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (2u << 16) | 5u);
    EXPECT_EQ(fixed->dwFileVersionLS, (1u << 16) | 77u);
    // The translation entry is one pair of WORDs, 4 bytes, and the string-table key used below is
    // those two words written as 8 hex digits.
    ASSERT_TRUE(VerQueryValue(block.data(), u"\\VarFileInfo\\Translation", &p, &len));
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(*static_cast<WORD*>(p), 0x0409);
    EXPECT_EQ(static_cast<WORD*>(p)[1], 0x04E4);
    ASSERT_TRUE(VerQueryValue(block.data(), u"\\StringFileInfo\\040904E4\\CompanyName", &p, &len));
    EXPECT_EQ(String(static_cast<Char*>(p)), u"Example Works");
    // len counts characters including the zero: 13 for the text plus 1.
    EXPECT_EQ(len, 14u);
    EXPECT_FALSE(VerQueryValue(block.data(), u"\\StringFileInfo\\040904E4\\Nope", &p, &len));
    // Both an unknown name in the right table and a known name under another translation fail.
    EXPECT_FALSE(VerQueryValue(block.data(), u"\\StringFileInfo\\04070000\\CompanyName", &p, &len));

    // A file without version data and a missing file fail with different error codes.
    EXPECT_EQ(GetFileVersionInfoSize(u"/bin/sh", &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSize(u"/no/such/file", &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Shell, OpensOnlyAllowedTargetsThroughTheOpener) {
    std::vector<String> opened;
    // The opener receives every target that ShellExecute accepts, so the test can see exactly what
    // reached it; here it only records the target and reports success.
    SetShellOpener([&](const String& t) {
        opened.push_back(t);
        return true;
    });
    auto dir = std::filesystem::temp_directory_path() / ("qoz-shell-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "doc.txt") << "x";
    String doc = UTF8Decode((dir / "doc.txt").string());
    struct Case {
        String target;
        bool opens;
    } cases[] = {
        {u"http://example.org/a?b=c", true},
        {u"HTTPS://example.org", true},
        {u"ftp://host/file", true},
        {u"mailto:someone@example.org", true},
        {doc, true},
        {UTF8Decode(dir.string()), true},
        {u"http://", false},
        {u"javascript:alert(1)", false},
        {u"file:///etc/passwd", false},
        {u"calc.exe", false},
        {u"/no/such/file", false},
        {u"sh -c 'rm -rf /'", false},
        {u"http://x\nrm", false},
        {u"", false},
    };
    for (auto& c : cases) {
        opened.clear();
        // The returned pseudo-handle means success when its value is above 32.
        auto code = reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, u"open", c.target.c_str(), nullptr, nullptr, 1));
        EXPECT_EQ(code > 32, c.opens) << UTF8Encode(c.target);
        // A refused target must never reach the opener; an accepted one reaches it exactly once
        // and unchanged.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << UTF8Encode(c.target);
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0], c.target);
        }
    }
    // Other verbs are refused; a relative name is resolved against the folder.
    opened.clear();
    EXPECT_LE(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, u"print", doc.c_str(), nullptr, nullptr, 1)), 32);
    String folder = UTF8Decode(dir.string());
    // A null verb acts as open, and the relative 'doc.txt' is joined to the directory argument, so
    // the opener receives the full path.
    EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, nullptr, u"doc.txt", nullptr, folder.c_str(), 1)), 32);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], doc);

    // A scheme outside the accepted set is refused, and the failure code is left in hInstApp.
    SHELLEXECUTEINFO info;
    info.lpFile = u"gopher://old";
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_LE(reinterpret_cast<std::intptr_t>(info.hInstApp), 32);
    // Resetting the opener to null leaves no test callback installed for later tests.
    SetShellOpener(nullptr);
    std::filesystem::remove_all(dir);
}

// Names carry the pid so that concurrent runs of the suite do not share mappings.
String UniqueName(const char* tag) { return Str(std::string("QOZTEST.") + tag + "." + std::to_string(getpid())); }

TEST(FileMapping, CreateOpenAndAlreadyExists) {
    String name = UniqueName("a");
    HANDLE h1 = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    auto* v1 = static_cast<std::uint32_t*>(MapViewOfFile(h1, FILE_MAP_ALL_ACCESS, 0, 0, 16));
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1[0], 0u); // fresh memory is zeroed
    v1[0] = 0xCAFE;

    HANDLE h2 = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
    ASSERT_NE(h2, nullptr);
    // Creating the same name again opens the existing section: a handle is still returned, and
    // ERROR_ALREADY_EXISTS tells the caller.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Size 0 maps the whole section; 17 is one byte more than its 16.
    auto* v2 = static_cast<std::uint32_t*>(MapViewOfFile(h2, FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(v2[0], 0xCAFEu);
    EXPECT_EQ(MapViewOfFile(h2, FILE_MAP_READ, 0, 0, 17), nullptr); // past the end
    EXPECT_TRUE(UnmapViewOfFile(v2));
    // Unmapping a view a second time fails.
    EXPECT_FALSE(UnmapViewOfFile(v2));
    EXPECT_TRUE(UnmapViewOfFile(v1));
    EXPECT_TRUE(CloseHandle(h2));
    EXPECT_TRUE(CloseHandle(h1));
    EXPECT_FALSE(CloseHandle(h1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // Gone with its last handle.
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A file handle that was never opened makes the create fail.
    EXPECT_EQ(CreateFileMapping(reinterpret_cast<HANDLE>(5), nullptr, PAGE_READWRITE, 0, 16, name.c_str()), nullptr);
}

// Two real processes: the child creates and writes, the parent sees ERROR_ALREADY_EXISTS and the
// data; after the child dies without closing, its mapping counts as gone.
TEST(FileMapping, SharedBetweenProcessesAndStaleAfterCrash) {
    String name = UniqueName("b");
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child creates the section and writes word 3, reports 'y' only if the name was new and
    // the view mapped, then blocks on the second pipe so that it keeps the mapping until the
    // parent is done.
    if (pid == 0) {
        HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
        bool ok = h && GetLastError() == ERROR_SUCCESS;
        auto* v = static_cast<std::uint32_t*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 16));
        if (v) v[3] = 0x12345678;
        char c = ok && v ? 'y' : 'n';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1); // wait, then die holding the mapping
        // _exit ends the child without closing its handle or unmapping, so its mapping is still
        // registered when it dies.
        _exit(0);
    }
    char c = 0;
    // Reading this byte orders the parent's create after the child's.
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    auto* v = static_cast<std::uint32_t*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 16));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[3], 0x12345678u);
    UnmapViewOfFile(v);
    CloseHandle(h);
    // Our handle is closed; the child still holds it.
    HANDLE again = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    EXPECT_NE(again, nullptr);
    if (again) CloseHandle(again);

    (void)!write(toChild[1], "x", 1);
    int status;
    waitpid(pid, &status, 0);
    // The child never closed its handle; it is dead, so the name starts afresh.
    HANDLE fresh = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    auto* z = static_cast<std::uint32_t*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 16));
    // The new section starts zeroed, so the child's write is gone.
    EXPECT_EQ(z[3], 0u);
    UnmapViewOfFile(z);
    CloseHandle(fresh);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

} // namespace

namespace {
TEST(SysLocale, AnswersFromTheFormatSettings) {
    // Day names start at Monday, so LOCALE_SDAYNAME1 + 6 is Sunday, and LOCALE_SMONTHNAME1 + 11 is
    // December.
    struct Case {
        LCTYPE type;
        const char16_t* value;
    } cases[] = {
        {LOCALE_SSHORTDATE, u"M/d/yyyy"},   {LOCALE_SLONGDATE, u"dddd, MMMM d, yyyy"},
        {LOCALE_STIMEFORMAT, u"h:mm:ss tt"}, {LOCALE_SDECIMAL, u"."},
        {LOCALE_STHOUSAND, u","},           {LOCALE_SCURRENCY, u"$"},
        {LOCALE_ICURRDIGITS, u"2"},         {LOCALE_S1159, u"AM"},
        {LOCALE_SDAYNAME1, u"Monday"},      {LOCALE_SDAYNAME1 + 6, u"Sunday"},
        {LOCALE_SMONTHNAME1 + 11, u"December"}, {LOCALE_SABBREVMONTHNAME1, u"Jan"},
        {LOCALE_IFIRSTDAYOFWEEK, u"6"},     {LOCALE_SPOSITIVESIGN, u""},
        {LOCALE_SDATE | LOCALE_NOUSEROVERRIDE, u"/"},
    };
    Char buf[64];
    for (auto& c : cases) {
        String expected = c.value;
        // Each type is asked for twice: with no buffer the call returns the size needed, counting
        // the zero, and with a large enough buffer it returns the same count; "M/d/yyyy" has 8
        // characters, so both calls give 9.
        EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, c.type, nullptr, 0), int(expected.size() + 1));
        ASSERT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, c.type, buf, 64), int(expected.size() + 1)) << c.type;
        EXPECT_EQ(String(buf), expected) << c.type;
    }
    // An unknown type fails with ERROR_INVALID_FLAGS.
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, 0x7777, buf, 64), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    // The long date pattern needs 19 with the zero, so 3 is too small and the call returns 0.
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE, buf, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    // The answers come from the live FormatSettings, so changing the separator changes the answer;
    // the saved copy is put back so later tests see the defaults.
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    EXPECT_EQ(GetLocaleString(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u",");
    FormatSettings = saved;
}
} // namespace

namespace {
TEST(Shell, SpecialFoldersFollowTheDesktopConventions) {
    auto dir = std::filesystem::temp_directory_path() / ("qoz-xdg-" + std::to_string(getpid()));
    std::string config = (dir / "config").string(), data = (dir / "data").string();
    // Both homes point into a per-process folder that does not exist yet: CSIDL_APPDATA resolves
    // to the config home and CSIDL_LOCAL_APPDATA to the data home.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    Char path[260];
    EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL); // missing, not created
    ASSERT_EQ(SHGetFolderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(String(path), UTF8Decode(config));
    EXPECT_TRUE(std::filesystem::is_directory(config));
    // TRUE asks for the folder to be created, as CSIDL_FLAG_CREATE does above.
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_LOCAL_APPDATA, TRUE));
    EXPECT_EQ(String(path), UTF8Decode(data));
    // An unknown folder id is rejected with E_INVALIDARG.
    EXPECT_EQ(SHGetFolderPath(nullptr, 0x7777, nullptr, 0, path), E_INVALIDARG);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(dir);
}
} // namespace

namespace {
TEST(SysLibraries, OptionalEntryPointsAreFoundByName) {
    HMODULE msimg = LoadLibrary(u"MSIMG32.DLL");
    ASSERT_NE(msimg, nullptr);
    // Library names match regardless of case and with or without the .DLL suffix, and both loads
    // give the same handle.
    EXPECT_EQ(LoadLibrary(u"msimg32"), msimg);
    // The entry point resolves to the linked-in AlphaBlend function itself.
    EXPECT_EQ(GetProcAddress(msimg, "AlphaBlend"), reinterpret_cast<FARPROC>(&AlphaBlend));
    EXPECT_NE(GetProcAddress(msimg, "TransparentBlt"), nullptr);
    EXPECT_EQ(GetProcAddress(msimg, "alphablend"), nullptr); // entry names keep their case
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(msimg));
    // A library of an old system is simply absent, and its users take their fallback.
    EXPECT_EQ(LoadLibrary(u"RSRC32.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // A null module resolves no entry point.
    EXPECT_EQ(GetProcAddress(nullptr, "AlphaBlend"), nullptr);
}
} // namespace
