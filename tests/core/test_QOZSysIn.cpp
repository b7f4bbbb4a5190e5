// System information: version classification, neutral values and the kinds table.

#include "core/QOZSysIn.h"
#include "rtl/SysUtils.h"
#include "win/WinBase.h"
#include "win/WinUser.h"
#include "backend/Headless.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

// Each case feeds a version triple and a product value straight into QOZSIInitVersions, then
// checks the derived platform and the three cumulative "up" flags. In these cases the product
// value 3 turns the 6.2 and 10.0 builds into server platforms, and the 10.0 build number then
// picks 2016 or 2019.
TEST(QOZSysIn, VersionClassification) {
    struct Case {
        Cardinal Major, Minor, Build;
        Byte Product;
        TQOZSysPlatform Platform;
        bool Up7, Up8, Up10;
    } cases[] = {
        {6, 1, 7601, SI_WORKSTATION, pfWin7, true, false, false},
        {6, 2, 9200, 3, pfWin2012Server, true, true, false},
        {6, 3, 9600, SI_WORKSTATION, pfWin81, true, true, false},
        {10, 0, 19045, SI_WORKSTATION, pfWin10, true, true, true},
        {10, 0, 17763, 3, pfWin2019server, true, true, true},
        {10, 0, 14393, 3, pfWin2016Server, true, true, true},
    };
    // The loop leaves the version globals set from the last case, so the re-initialisation from
    // the running system below is needed before the string checks.
    for (auto& c : cases) {
        QOZSIInitVersions(c.Major, c.Minor, c.Build, c.Product);
        EXPECT_EQ(QOZSysPlatform, c.Platform) << c.Major << "." << c.Minor << " " << c.Build;
        EXPECT_EQ(QOZSIWindowsWindows7Up, c.Up7);
        EXPECT_EQ(QOZSIWindowsWindows8Up, c.Up8);
        EXPECT_EQ(QOZSIWindowsWindows10Up, c.Up10);
    }
    // The running system is reported as a Windows 10 workstation.
    QOZSIInitVersions(QOZGetVersionInfo(viMajorVersion), QOZGetVersionInfo(viMinorVersion),
                      QOZGetVersionInfo(viBuildNumber), QOZSIProductType());
    EXPECT_EQ(QOZSIPlatformStr(), u"Windows 10");
    EXPECT_EQ(QOZSIVersionStr(), u"10.0");
}

TEST(QOZSysIn, QueriesAndNeutralValues) {
    // A divisor of 0 returns the raw byte total, and 1048576 returns whole megabytes by integer
    // division of the same total.
    EXPECT_EQ(GetSystemInfoString(itMemSize, 0, u""), IntToStr(QOZSIMemTotal()));
    EXPECT_EQ(GetSystemInfoString(itMemSize, 1048576, u""), IntToStr(QOZSIMemTotal() / 1048576));
    EXPECT_GT(QOZSIMemTotal(), 0);
    // The neutral value 100 is expected for free system resources.
    EXPECT_EQ(QOZSIFreeSysRes(), 100);
    // An unsupported locale item index returns an empty string instead of raising.
    EXPECT_EQ(QOZGetLocalInfo(99), u"");
    EXPECT_EQ(QOZGetLocalInfo(15), u".");
    EXPECT_FALSE(QOZSIUserName().empty());
    EXPECT_FALSE(QOZSIComputerName().empty());
    EXPECT_EQ(GetSystemInfoString(itDOSVersion, 0, u""), u"Win32");
    EXPECT_GE(QOZSIProcessorCount(), 1);

    // diTotalSpace is preset to 5 so the check on a drive that does not exist shows the call
    // overwrites it with 0 and reports type 1.
    TQOZDriveInfo info;
    info.diTotalSpace = 5;
    QOZSIDriveInfo(u"Q:\\", info);
    EXPECT_EQ(info.ditype, 1u);
    EXPECT_EQ(info.diTotalSpace, 0);
    QOZSIDriveInfo(u"c:\\", info);
    EXPECT_EQ(info.ditype, Cardinal(DRIVE_FIXED));
    EXPECT_GT(info.diTotalSpace, 0);
    EXPECT_GT(info.diBytesPerSector, 0u);
}

TEST(QOZSysIn, CaptionsAndVersionResource) {
    // The boot-time item has no caption, so an empty string is expected.
    EXPECT_EQ(QOZSIInfoToString(itLastBootTime), u"");
    EXPECT_EQ(QOZSIInfoToString(itFileVersion), u"Version");
    EXPECT_EQ(QOZSIInfoToString(itCPUSpeed), u"CPU Speed");
    EXPECT_EQ(QOZSIInfoToString(itUser), u"Username");

    SetProgramVersionInfo(2, 5, 7, 11, {{u"CompanyName", u"Acme"}});
    EXPECT_EQ(QOZSIVersionInfo(viFileVersion), u"2.5");
    EXPECT_EQ(QOZSIVersionInfo(viFileVersionFull), u"2.5.7.11");
    EXPECT_EQ(QOZSIVersionInfo(viFileVersionBuild), u"2.5 (Build 7.11)");
    EXPECT_EQ(GetSystemInfoString(itProgCompany, 0, u""), u"Acme");
    // A key missing from the string table yields an empty string.
    EXPECT_EQ(QOZSIVersionInfo(viComments), u"");
}

TEST(QOZSysIn, CaptionAreasOfASizableWindow) {
    THeadlessBackend backend;
    ResetApplication();
    TCustomForm* form = TCustomForm::CreateNew(nullptr);
    form->SetBounds(0, 0, 300, 200);
    form->Show();
    HWND w = form->Handle();
    // The frame arithmetic below assumes a sizable frame, so the test stops here if the style
    // lacks it.
    ASSERT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_THICKFRAME);
    TRect cap, text;
    Word flags = NC_ADJUSTLEFT;
    QOZNCCalcDrawingArea(w, cap, text, flags);
    int fx = GetSystemMetrics(SM_CXFRAME), b = GetSystemMetrics(SM_CXBORDER), c = GetSystemMetrics(SM_CXSIZE);
    EXPECT_TRUE(flags & NC_HASICON);
    EXPECT_EQ(cap.Top, GetSystemMetrics(SM_CYFRAME));
    // With NC_ADJUSTLEFT and an icon present, the caption starts after the frame, the small icon,
    // a second frame width and one border.
    EXPECT_EQ(cap.Left, fx + GetSystemMetrics(SM_CXSMICON) + fx + b);
    EXPECT_EQ(text.Left, cap.Left + 2 * b);
    // From the 300-pixel width the right edge subtracts the frame, one button slot of SM_CXSIZE
    // plus three borders, and two more button widths.
    EXPECT_EQ(text.Right, 300 - fx - (c + 3 * b) - 2 * c);
    delete form;

    TRect out(1, 1, 2, 2);
    // A null window yields an empty rectangle, replacing the preset (1,1,2,2).
    QOZNCCalcTextArea(nullptr, cap, WS_SYSMENU, out, flags, 0);
    EXPECT_EQ(out, TRect());
}

TEST(QOZSysIn, CpuSpeedIsPlausible) {
    // Only a lower bound is checked because the measured speed differs between machines.
    double mhz = QOZSIGetCPUSpeed();
    EXPECT_GT(mhz, 1.0);
}

} // namespace
