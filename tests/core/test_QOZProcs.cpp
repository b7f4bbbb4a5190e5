/*
 * Tests for the general helper routines: aligning, centring, scaling and rotating rectangles,
 * point and rectangle tests, integer helpers, shortening file names, finding system and
 * application folders, and opening a URL or file through the shell. The folder test points the
 * Windows directory at a temporary folder and sets the desktop configuration variables, then
 * unsets the variables and removes the folder at the end. The URL test swaps the shell opener for
 * a recorder, so each case checks what QOZFireURL hands on without opening anything.
 */
#include "core/QOZProcs.h"

#include "rtl/FileUtils.h"
#include "win/ShellApi.h"
#include "win/WinBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

TEST(QOZProcs, AlignRects) {
    // Each item's rect keeps its width in Right; only Left is changed. Left items are placed by
    // index from the area's left, at 5 and then at 5 + 20 = 25, and the right item at 100 - 30 =
    // 70.
    auto item = [](TQOZRectAlignment a, int index, int width) {
        TQOZAlignRect r;
        r.align = a;
        r.index = index;
        r.rect = TRect(0, 3, width, 7);
        return r;
    };
    std::vector<TQOZAlignRect> items = {item(raLeft, 2, 10), item(raRight, 0, 30), item(raLeft, 1, 20)};
    QOZAlignRects(TRect(5, 0, 100, 20), items);
    EXPECT_EQ(items[2].rect, TRect(5, 3, 20, 7)); // index 1 comes first
    EXPECT_EQ(items[0].rect, TRect(25, 3, 10, 7));
    EXPECT_EQ(items[1].rect.Left, 70);

    // Centred: 10 + (100 - 30) / 2 = 45.
    std::vector<TQOZAlignRect> centre = {item(raCenter, 0, 30)};
    QOZAlignRects(TRect(10, 0, 110, 20), centre);
    EXPECT_EQ(centre[0].rect.Left, 45);
    std::vector<TQOZAlignRect> none;
    // An empty item list is accepted.
    QOZAlignRects(TRect(), none);
}

TEST(QOZProcs, RectangleGeometry) {
    TRect r;
    QOZCenterRects(50, 40, 10, 20, r);
    EXPECT_EQ(r, TRect(0, 5, 40, 15));
    QOZCenterRects(-7, 10, 3, 10, r); // odd halves truncate towards zero
    EXPECT_EQ(r, TRect(8, 4, 1, 7));

    // The first rect is scaled to fit the second while keeping its proportions: 40 by 20 into 100
    // by 100 gives 100 by 50 at the target's top left, and 3 by 3 into 10 by 20 gives 10 by 10. A
    // zero width raises EZeroDivide, or EInvalidOp when the target width is zero too.
    EXPECT_EQ(QOZAffineRect(TRect(0, 0, 40, 20), TRect(10, 10, 110, 110)), TRect(10, 10, 110, 60));
    EXPECT_EQ(QOZAffineRect(TRect(0, 0, 3, 3), TRect(0, 0, 10, 20)), TRect(0, 0, 10, 10));
    EXPECT_THROW(QOZAffineRect(TRect(0, 0, 0, 5), TRect(0, 0, 10, 10)), EZeroDivide);
    EXPECT_THROW(QOZAffineRect(TRect(0, 0, 0, 5), TRect(0, 0, 0, 10)), EInvalidOp);

    // Rotation replaces the rect with the bounding box of the rotated one: 90 degrees turns 100 by
    // 50 into 50 by 100, and 45 degrees turns 100 by 100 into about 141.4 on each side, expected
    // as 142.
    struct Rot {
        TRect in;
        double angle;
        TRect out;
    } rots[] = {
        {{0, 0, 100, 50}, 90, {0, 0, 50, 100}},
        {{0, 0, 100, 50}, 180, {0, 0, 100, 50}},
        {{5, 5, 105, 55}, 0, {5, 5, 105, 55}}, // unchanged, not moved
        {{0, 0, 100, 100}, 45, {0, 0, 142, 142}},
    };
    for (auto& c : rots) {
        TRect t = c.in;
        QOZCalcRotRect(t, c.angle);
        EXPECT_EQ(t, c.out) << c.angle;
    }

    TRect a(0, 0, 10, 10);
    // An identical rect does not count as inside, while QOZPointInRect counts the corner (10,10)
    // on the right and bottom edges as inside.
    EXPECT_FALSE(QOZRectinRect(a, a));
    EXPECT_TRUE(QOZRectinRect(TRect(1, 1, 9, 9), a));
    EXPECT_TRUE(QOZPointInRect(TPoint(10, 10), a));
    EXPECT_FALSE(QOZPointInRect(TPoint(11, 10), a));
    // Adds 1 and 2 to left and top and 3 and 4 to right and bottom, so width and height both
    // become 13 - 1 = 14 - 2 = 12.
    QOZAdjustRectExt(a, 1, 2, 3, 4);
    EXPECT_EQ(a, TRect(1, 2, 13, 14));
    int w, h;
    QOZGetRectWH(a, w, h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 12);
    // The midpoint halves truncate toward zero: -1.5 gives -1 and 2.5 gives 2.
    EXPECT_EQ(QOZMiddlePoint(TPoint(-3, 0), TPoint(0, 5)), TPoint(-1, 2));
    std::vector<TPoint> pts = {{1, 1}, {2, 3}};
    QOZOffsetPoints(pts, 1, -1);
    EXPECT_EQ(pts, (std::vector<TPoint>{{2, 0}, {3, 2}}));
}

TEST(QOZProcs, Numbers) {
    EXPECT_EQ(QOZExp(2, 40), 1099511627776LL);
    EXPECT_EQ(QOZExp(7, 0), 1);
    // A negative exponent gives 1, the same as exponent 0.
    EXPECT_EQ(QOZExp(7, -3), 1);
    EXPECT_EQ(QOZExp(2, 64), 0); // wraps
    // The four bytes come out in reverse order.
    EXPECT_EQ(QOZSwapInt32(0x11223344), 0x44332211);
    EXPECT_EQ(QOZSign(-9), -1);
    EXPECT_EQ(QOZSign(0), 0);
    EXPECT_EQ(QOZMax({3, -1, 8}), 8);
    EXPECT_EQ(QOZMin({3, -1, 8}), -1);
    EXPECT_EQ(QOZMinR({2.5, -0.5}), -0.5);
    int i = 4;
    EXPECT_EQ(QOZInc(i), 5);
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(QOZInRange(3, 3, 4));
    EXPECT_FALSE(QOZInRange(5, 3, 4));
    EXPECT_TRUE(QOZInRangeF(0.5, 0, 1));
    // NaN fails the range test, since every comparison with NaN is false.
    EXPECT_FALSE(QOZInRangeF(NAN, 0, 1));
}

// The middle folders are replaced with "..." and, failing that, the bare file name is used. The
// 15-character form fits both the 15 and 16 limits, 14 leaves the 12-character form, and 10 leaves
// the file name. A name with no folders is returned whole even over the limit.
TEST(QOZProcs, ShrunkFileName) {
    struct Case {
        const char16_t* name;
        int max;
        const char16_t* result;
    } cases[] = {
        {u"C:\\a\\b\\c\\file.txt", 15, u"C:\\...\\file.txt"},
        {u"C:\\a\\b\\c\\file.txt", 16, u"C:\\...\\file.txt"}, // by way of two longer forms
        {u"C:\\a\\b\\c\\file.txt", 14, u"...\\file.txt"},
        {u"C:\\a\\b\\c\\file.txt", 17, u"C:\\a\\b\\c\\file.txt"},
        {u"C:\\a\\b\\c\\file.txt", 10, u"file.txt"},
        {u"C:\\a\\b\\c\\file.txt", 100, u"C:\\a\\b\\c\\file.txt"},
        {u"/home/u/docs/file.txt", 15, u"/.../file.txt"},
        {u"/home/u/docs/file.txt", 3, u"file.txt"},
        {u"file.txt", 2, u"file.txt"},
    };
    for (auto& c : cases) EXPECT_EQ(QOZShrunkFileName(c.name, c.max), c.result) << c.max;
}

TEST(QOZProcs, Folders) {
    // The folder is named by process id, so concurrent runs do not share it.
    auto root = std::filesystem::temp_directory_path() / ("qozprocs-" + std::to_string(::getpid()));
    SetWindowsDirectoryRoot(Str(root.string()));
    String win = Str(root.string());
    EXPECT_EQ(QOZWindowsDirectory(), win);
    // The true argument adds a trailing slash.
    EXPECT_EQ(QOZCreatePathPrefix(ppWindows, true), win + u"/");
    EXPECT_EQ(QOZCreatePathPrefix(ppSystem, false), QOZSystemDirectory());
    EXPECT_EQ(QOZAppPath(), ExtractFilePath(SysModuleFileName()));
    EXPECT_EQ(QOZAppPath().back(), u'/');
    EXPECT_EQ(QOZCreatePathPrefix(ppProgram, false) + u"/", QOZAppPath());
    EXPECT_EQ(QOZCreatePathPrefix(ppFixed, true), u"");
    // The application-data folders are the desktop's configuration and data folders.
    std::filesystem::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // The data variable names a folder that is never created, so the local application-data folder
    // is expected to be empty.
    setenv("XDG_DATA_HOME", (root / "missing").c_str(), 1);
    EXPECT_EQ(QOZAppDataDirectory(), win + u"/config");
    EXPECT_EQ(QOZCreatePathPrefix(ppAppData, true), win + u"/config/");
    EXPECT_EQ(QOZAppDataLocalDirectory(), u""); // the shell cannot give a missing folder
    EXPECT_EQ(QOZCreatePathPrefix(ppAppDataLocal, false), u"");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root);
}

TEST(QOZProcs, FireURLCompletesAndOpensOnlyWhatTheShellAllows) {
    std::vector<String> opened;
    // Records each target instead of opening it, and reports success.
    SetShellOpener([&](const String& target) {
        opened.push_back(target);
        return true;
    });
    // A real file, so that the local-file case has something to find.
    auto file = std::filesystem::temp_directory_path() / ("qozfire-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "x";
    String fileName = Str(file.string());

    struct Case {
        String url;
        bool keepBare;
        bool result;
        String opened; // empty: nothing reaches the opener
    } cases[] = {
        {u"www.example.com", false, true, u"http://www.example.com"},
        {u"www.example.com", true, false, u""}, // kept bare: no scheme the shell accepts
        {u"ftp.example.com", false, true, u"ftp://ftp.example.com"},
        {u"me@example.com", false, true, u"mailto:me@example.com"},
        {u"@example", false, false, u""},
        {u"WWW.EXAMPLE.COM", false, false, u""},
        {u"https://example.com/a?b", false, true, u"https://example.com/a?b"},
        {u"javascript:alert(1)", false, false, u""},
        {u"file:///etc/passwd", false, false, u""},
        {u"calc.exe; rm -rf x", false, false, u""},
        {fileName, false, true, fileName},
        {fileName + u".missing", false, false, u""},
    };
    for (auto& c : cases) {
        opened.clear();
        EXPECT_EQ(QOZFireURL(c.url, c.keepBare), c.result) << UTF8Encode(c.url);
        EXPECT_EQ(opened, c.opened.empty() ? std::vector<String>{} : std::vector<String>{c.opened})
            << UTF8Encode(c.url);
    }
    SetShellOpener(nullptr);
    std::filesystem::remove(file);
}

} // namespace
