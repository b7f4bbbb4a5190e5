#pragma once
// Questions about the machine, the system and the running program. Every query degrades to a
// neutral value (0, empty, "(Unknown)") instead of raising.

#include "rtl/Types.h"
#include "win/WinTypes.h"

enum TQOZSysPlatform : Byte {
    pfWin95, pfWin98, pfWinME, pfWinNT, pfWin2K, pfWinXP, pfWin2003Server, pfWinVista, pfWin2008server,
    pfWin7, pfWin2008R2Server, pfWin8, pfWin2012Server, pfWin81, pfWin2012R2Server, pfWin10,
    pfWin2016Server, pfWin2019server
};
extern const Char* const sQOZSysPlatform[];

enum TQOZVersionInfoTypes : Byte {
    viMajorVersion, viMinorVersion, viPlatformID, viBuildNumber, viSPMajor, viSPMinor, viSuiteMask, viProductType
};
enum TQOZVersionInfoType : Byte {
    viCompany, viName, viVersion, viCopyright, viTrademark, viDescription, viComments, viFileVersion,
    viFileVersionFull, viFileVersionBuild
};
struct TQOZDriveInfo {
    Cardinal ditype = 0;
    Int64 diTotalSpace = 0;
    Int64 diFreeSpace = 0;
    Cardinal diSectorsPerCluster = 0;
    Cardinal diBytesPerSector = 0;
};
enum TQOZInfoType : Byte {
    itUser, itWinDir, itCurrentDir32, itCurrentDiskFree32, itCurrentDiskSize32, itSystemDir, itReg_Owner32,
    itReg_Company32, itVersion, itColorDepth, itScreenSaverDelay, itMemSize, itFreeSysRes, itFreeGDIRes,
    itFreeUserRes, itComputerName32, itMajorVerNr32, itBuildNr32, itMemLoaded32, itMemFree32, itMemPageFree32,
    itMemPageTotal32, itMemVirtFree32, itMemVirtTotal32, itPlatformID32, itPlatform32, itProcessorCont32,
    itProcessor32, itTempPath32, itDOSVersion, itNumLock, itCapsLock, itScroll, itCurrentDateTime, itProgCompany,
    itProgName, itProgVersion, itFileVersion, itFileVersionFull, itFileVersionBuild, itProgCopyright,
    itProgTrademark, itProgDescription, itProgComments, itCPUSpeed, itTimeElapsedSinceBoot, itLastBootTime
};

inline constexpr Byte SI_WORKSTATION = 1;
inline constexpr Cardinal DelayTime = 500;

extern bool QOZSIWindows7, QOZSIWindows8, QOZSIWindows81, QOZSIWindows10, QOZSIWindowsNT;
extern bool QOZSIWindowsWindows7Up, QOZSIWindowsWindows8Up, QOZSIWindowsWindows10Up;
extern TQOZSysPlatform QOZSysPlatform;
// Classifies a version into the flags above (run once at start with the running system's).
void QOZSIInitVersions(Cardinal Major, Cardinal Minor, Cardinal Build, Byte ProductType);

Cardinal QOZGetVersionInfo(TQOZVersionInfoTypes Selector);
Byte QOZSIProductType();
String QOZSIVersionStr();
Cardinal QOZSIPlatformID();
String QOZSIPlatformStr();

Int64 QOZSIMemTotal();
Int64 QOZSIMemFree();
Int64 QOZSIMemPageTotal();
Int64 QOZSIMemPageFree();
Int64 QOZSIMemVirtTotal();
Int64 QOZSIMemVirtFree();
Byte QOZSIMemLoaded();
Byte QOZSIFreeSysRes();
Byte QOZSIFreeGDIRes();
Byte QOZSIFreeUserRes();

Byte QOZSIColorDepth();
bool QOZSIFontSmoothing();
Integer QOZSIScreenSaverDelay();
bool QOZSINumLock();
bool QOZSICapsLock();
bool QOZSIScrollLock();

Byte QOZSIProcessorCount();
String QOZSIProcessorTypeStr();
UInt64 QOZSIRdtsc();
double QOZSIGetCPUSpeed();

void QOZSIDriveInfo(const String& Drive, TQOZDriveInfo& Info);
String QOZSITempPath();
// The path with every component replaced by its name as found on disk (a component that is not
// there keeps the name given); a root is answered as it stands, without a trailing delimiter.
String QOZGetLongPathName(const String& Path);
String QOZSISystemDirectory();
String QOZSIUserName();
String QOZSIComputerName();
String QOZSIRegisteredOwner();
String QOZSIRegisteredCompany();
String QOZSIVersionInfo(TQOZVersionInfoType Selector);
String QOZGetLocalInfo(Integer Index);
double QOZSITimeElapsedSinceBoot();
TDateTime QOZSILastBootTime();

Integer QOZNCBITMAPWIDTH();
Integer QOZNCCAPTIONHEIGHT();
Integer QOZNCDLGBORDERWIDTH();
Integer QOZNCDLGBORDERHEIGHT();
Integer QOZNCFIXBORDERWIDTH();
Integer QOZNCFIXBORDERHEIGHT();
Integer QOZNCSIZEBORDERWIDTH();
Integer QOZNCSIZEBORDERHEIGHT();
Integer QOZNCSMALLCAPTIONHEIGHT();
Integer QOZNCSMALLBITMAPWIDTH();
Integer QOZNCCAPTIONICONWIDTH();

// Non-client flags of the caption routines.
inline constexpr Word NC_ADJUSTRIGHT = 1, NC_ADJUSTLEFT = 2, NC_SMALLCAPTION = 4, NC_HASICON = 8, NC_ISICONIC = 16,
                      NC_SINGLEBORDER = 32;
// The caption and caption-text rectangles of a window, in window coordinates.
void QOZNCCalcDrawingArea(HWND Wnd, TRect& Caption, TRect& Text, Word& Flags);
void QOZNCCalcTextArea(HWND Wnd, const TRect& Caption, DWORD Style, TRect& Out, Word& Flags, DWORD ExStyle);

String GetSystemInfoString(TQOZInfoType Kind, Integer Divisor, const String& Format);
String QOZSIInfoToString(TQOZInfoType Kind);
