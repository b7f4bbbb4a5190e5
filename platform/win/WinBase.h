#pragma once
// The kernel part of the Win32 subset that is not about windows: handles, named shared memory,
// system and machine queries (version, names, folders, memory, disks and drive letters, time
// zone), locale strings and the program's version table. Answers come from Linux; the version
// is reported as Windows 10 (build 19045, workstation).

#include "win/WinTypes.h"

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(std::intptr_t(-1));

// Error codes reported through GetLastError.
enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_DRIVE = 15,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_NAME = 123,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_MORE_DATA = 234,
    ERROR_RESOURCE_DATA_NOT_FOUND = 1812,
    ERROR_RESOURCE_TYPE_NOT_FOUND = 1813,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
};

BOOL CloseHandle(HANDLE Object);

// ---------------------------------------------------------------------------------------------
// Named shared memory between processes. A mapping lives while any process holds a handle; one
// left behind by a process that died is detected and replaced, as the platform frees it.
enum : DWORD {
    PAGE_READONLY = 0x02,
    PAGE_READWRITE = 0x04,
    FILE_MAP_COPY = 0x0001,
    FILE_MAP_WRITE = 0x0002,
    FILE_MAP_READ = 0x0004,
    FILE_MAP_ALL_ACCESS = 0x000F001F,
};
struct SECURITY_ATTRIBUTES;
// Only mappings backed by the paging file (File = INVALID_HANDLE_VALUE) are supported. When a
// mapping of that name exists already, its handle is returned and GetLastError answers
// ERROR_ALREADY_EXISTS; otherwise GetLastError is ERROR_SUCCESS.
HANDLE CreateFileMapping(HANDLE File, SECURITY_ATTRIBUTES* Attributes, DWORD Protect, DWORD MaximumSizeHigh,
                         DWORD MaximumSizeLow, LPCWSTR Name);
HANDLE OpenFileMapping(DWORD DesiredAccess, BOOL InheritHandle, LPCWSTR Name);
LPVOID MapViewOfFile(HANDLE FileMappingObject, DWORD DesiredAccess, DWORD FileOffsetHigh, DWORD FileOffsetLow,
                     std::size_t NumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID BaseAddress);

// ---------------------------------------------------------------------------------------------
// Version.
enum : DWORD { VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2 };
enum : BYTE { VER_NT_WORKSTATION = 1, VER_NT_DOMAIN_CONTROLLER = 2, VER_NT_SERVER = 3 };

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize; // 276
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    Char szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize; // 284
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    Char szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using OSVERSIONINFO = OSVERSIONINFOW;
using OSVERSIONINFOEX = OSVERSIONINFOEXW;
using TOSVersionInfo = OSVERSIONINFOW;
using TOSVersionInfoEx = OSVERSIONINFOEXW;
// The size field must name one of the two records; the extended fields are filled only for it.
BOOL GetVersionEx(OSVERSIONINFOW* Info);
BOOL GetVersionEx(OSVERSIONINFOEXW* Info);
DWORD GetVersion();

// ---------------------------------------------------------------------------------------------
// Names and folders. Buffers follow the platform: sizes in characters including the
// terminating zero; a buffer too small fails with the needed size reported.
BOOL GetComputerName(LPWSTR Buffer, DWORD* Size); // ERROR_BUFFER_OVERFLOW when too small
BOOL GetUserName(LPWSTR Buffer, DWORD* Size);     // ERROR_INSUFFICIENT_BUFFER when too small
// These return the length copied (without the zero), or the size needed (with it) when the
// buffer is too small, or 0 on failure.
DWORD GetTempPath(DWORD BufferLength, LPWSTR Buffer);
UINT GetWindowsDirectory(LPWSTR Buffer, UINT Size);
UINT GetSystemDirectory(LPWSTR Buffer, UINT Size);
DWORD GetModuleFileName(HMODULE Module, LPWSTR Filename, DWORD Size);
// The folder that stands for the Windows folder (settings files of programs that ask for it)
// and its system folder below. Created on first use; tests point it at a temporary folder.
void SetWindowsDirectoryRoot(const String& Folder);
String WindowsDirectoryRoot();

// String forms of the same queries, for platform code.
String SysComputerName();
String SysUserName();
String SysTempPath();      // with a trailing "/"
String SysModuleFileName(); // the running program

// ---------------------------------------------------------------------------------------------
// Memory.
struct MEMORYSTATUSEX {
    DWORD dwLength; // 64
    DWORD dwMemoryLoad;
    UInt64 ullTotalPhys;
    UInt64 ullAvailPhys;
    UInt64 ullTotalPageFile;
    UInt64 ullAvailPageFile;
    UInt64 ullTotalVirtual;
    UInt64 ullAvailVirtual;
    UInt64 ullAvailExtendedVirtual;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* Buffer);

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType; // 586 for every x86 processor, as the platform reports
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* Info);

// ---------------------------------------------------------------------------------------------
// Disks. Mount points are mapped to drive letters: "/" is C:, further disk mounts follow in
// mount order from D:. "C:\", "C:" and "C:/" name the same drive; a plain path names the drive
// of the mount it lies on.
enum : UINT {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};
UINT GetDriveType(LPCWSTR RootPathName);
DWORD GetLogicalDrives();
DWORD GetLogicalDriveStrings(DWORD BufferLength, LPWSTR Buffer); // "C:\" zero "D:\" zero zero
BOOL GetDiskFreeSpace(LPCWSTR RootPathName, DWORD* SectorsPerCluster, DWORD* BytesPerSector,
                      DWORD* NumberOfFreeClusters, DWORD* TotalNumberOfClusters);
BOOL GetDiskFreeSpaceEx(LPCWSTR DirectoryName, UInt64* FreeBytesAvailableToCaller, UInt64* TotalNumberOfBytes,
                        UInt64* TotalNumberOfFreeBytes);
BOOL GetVolumeInformation(LPCWSTR RootPathName, LPWSTR VolumeNameBuffer, DWORD VolumeNameSize,
                          DWORD* VolumeSerialNumber, DWORD* MaximumComponentLength, DWORD* FileSystemFlags,
                          LPWSTR FileSystemNameBuffer, DWORD FileSystemNameSize);
// The mount folder of a drive letter ('C' -> "/"), or empty for a letter that is not mapped.
String DriveRootFolder(Char Letter);

// ---------------------------------------------------------------------------------------------
// Time zone (from the system's zone for the current year).
struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
struct TIME_ZONE_INFORMATION {
    LONG Bias; // minutes: UTC = local time + Bias
    Char StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    Char DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
enum : DWORD {
    TIME_ZONE_ID_UNKNOWN = 0,
    TIME_ZONE_ID_STANDARD = 1,
    TIME_ZONE_ID_DAYLIGHT = 2,
    TIME_ZONE_ID_INVALID = 0xFFFFFFFF,
};
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* Info);
void GetLocalTime(SYSTEMTIME* Time);
void GetSystemTime(SYSTEMTIME* Time);

// ---------------------------------------------------------------------------------------------
// Program version table. The build embeds one table for the running program (file and product
// version, company, description ...); GetFileVersionInfo answers it for the program's own file
// and fails for every other file.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
DWORD GetFileVersionInfoSize(LPCWSTR Filename, DWORD* Handle);
BOOL GetFileVersionInfo(LPCWSTR Filename, DWORD Handle, DWORD Len, LPVOID Data);
// SubBlock "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language and code
// page pairs, "\StringFileInfo\040904E4\FileVersion" (and the other names) the texts.
BOOL VerQueryValue(LPCVOID Block, LPCWSTR SubBlock, LPVOID* Buffer, UINT* Len);

struct TVersionTableEntry {
    const Char* Name;
    String Value;
};
// Replaces the running program's version table (a program sets it at start; tests too).
void SetProgramVersionInfo(WORD Major, WORD Minor, WORD Release, WORD Build,
                           std::initializer_list<TVersionTableEntry> Strings);

// ---------------------------------------------------------------------------------------------
// Locale: one locale, English (United States), whose formats are the run-time library's
// FormatSettings (so a program or test that changes those sees them here too).
using LCID = DWORD;
using LCTYPE = DWORD;
enum : LCID { LOCALE_USER_DEFAULT = 0x0400, LOCALE_SYSTEM_DEFAULT = 0x0800, LOCALE_EN_US = 0x0409 };
enum : LCTYPE {
    LOCALE_NOUSEROVERRIDE = 0x80000000,
    LOCALE_ILANGUAGE = 0x01, LOCALE_SLANGUAGE = 0x02, LOCALE_SABBREVLANGNAME = 0x03,
    LOCALE_SNATIVELANGNAME = 0x04, LOCALE_ICOUNTRY = 0x05, LOCALE_SCOUNTRY = 0x06,
    LOCALE_IDEFAULTCODEPAGE = 0x0B, LOCALE_SLIST = 0x0C, LOCALE_IMEASURE = 0x0D, LOCALE_SDECIMAL = 0x0E,
    LOCALE_STHOUSAND = 0x0F, LOCALE_SGROUPING = 0x10, LOCALE_IDIGITS = 0x11, LOCALE_ILZERO = 0x12,
    LOCALE_SCURRENCY = 0x14, LOCALE_SMONDECIMALSEP = 0x16, LOCALE_SMONTHOUSANDSEP = 0x17,
    LOCALE_SMONGROUPING = 0x18, LOCALE_ICURRDIGITS = 0x19, LOCALE_ICURRENCY = 0x1B, LOCALE_INEGCURR = 0x1C,
    LOCALE_SDATE = 0x1D, LOCALE_STIME = 0x1E, LOCALE_SSHORTDATE = 0x1F, LOCALE_SLONGDATE = 0x20,
    LOCALE_IDATE = 0x21, LOCALE_ILDATE = 0x22, LOCALE_ITIME = 0x23, LOCALE_ICENTURY = 0x24,
    LOCALE_ITLZERO = 0x25, LOCALE_IDAYLZERO = 0x26, LOCALE_IMONLZERO = 0x27, LOCALE_S1159 = 0x28,
    LOCALE_S2359 = 0x29, LOCALE_SDAYNAME1 = 0x2A, LOCALE_SABBREVDAYNAME1 = 0x31, LOCALE_SMONTHNAME1 = 0x38,
    LOCALE_SABBREVMONTHNAME1 = 0x44, LOCALE_SPOSITIVESIGN = 0x50, LOCALE_SNEGATIVESIGN = 0x51,
    LOCALE_SISO639LANGNAME = 0x59, LOCALE_SISO3166CTRYNAME = 0x5A, LOCALE_SNAME = 0x5C,
    LOCALE_SENGLANGUAGE = 0x1001, LOCALE_SENGCOUNTRY = 0x1002, LOCALE_STIMEFORMAT = 0x1003,
    LOCALE_IDEFAULTANSICODEPAGE = 0x1004, LOCALE_ICALENDARTYPE = 0x1009, LOCALE_IFIRSTDAYOFWEEK = 0x100C,
    LOCALE_IFIRSTWEEKOFYEAR = 0x100D, LOCALE_INEGNUMBER = 0x1010,
};
enum : DWORD { ERROR_INVALID_FLAGS = 1004 };
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();
// The value's length with its zero; with DataSize 0 the size needed. 0 and ERROR_INVALID_FLAGS
// for an item this locale has no value for, ERROR_INSUFFICIENT_BUFFER when it does not fit.
int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPWSTR Data, int DataSize);
// The same as a string ("" when there is no such item).
String GetLocaleString(LCID Locale, LCTYPE LCType);

// ---------------------------------------------------------------------------------------------
// System libraries. The platform's optional entry points are looked up by library and name as
// on the platform; the libraries this layer provides are "msimg32" (AlphaBlend, TransparentBlt,
// GradientFill), "kernel32" (GlobalMemoryStatusEx) and "dwmapi" (DwmIsCompositionEnabled). Any
// other library is absent: LoadLibrary answers null with ERROR_MOD_NOT_FOUND.
using FARPROC = void (*)();
enum : DWORD { ERROR_MOD_NOT_FOUND = 126, ERROR_PROC_NOT_FOUND = 127 };
HMODULE LoadLibrary(LPCWSTR FileName);
BOOL FreeLibrary(HMODULE Module);
FARPROC GetProcAddress(HMODULE Module, const char* ProcName);
