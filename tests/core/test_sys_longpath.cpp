/*
 * Checks how long path names are normalised and what the shell-info wrapper reports, over a
 * temporary folder that holds one file. The cases cover an existing file, a trailing separator, a
 * missing file and two roots. A separate test at the end checks that the utils module loaded
 * hMSILib and set its blending function pointers to AlphaBlend and TransparentBlt.
 */
#include "core/QOZShUtils.h"
#include "core/QOZSysIn.h"
#include "win/ShellApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(QOZShellAndPaths, LongPathNamesAndFileInformation) {
    // The process id keeps parallel runs of the suite out of each other's folders.
    auto root = std::filesystem::temp_directory_path() / ("qoz-long-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sub Folder");
    std::ofstream(root / "Sub Folder" / "report.txt") << "x";
    String r = UTF8Decode(root.string());
    struct Case {
        String in, out;
    } cases[] = {
        {r + u"/Sub Folder/report.txt", r + u"/Sub Folder/report.txt"},
        {r + u"/Sub Folder/", r + u"/Sub Folder"},
        {r + u"/Sub Folder/missing.doc", r + u"/Sub Folder/missing.doc"},
        {u"/", u"/"},
        {u"C:\\", u"C:"},
    };
    for (auto& c : cases) EXPECT_EQ(QOZGetLongPathName(c.in), c.out) << UTF8Encode(c.in);

    SHFILEINFOW info;
    ASSERT_NE(QOZSHGetFileInfo(r + u"/Sub Folder/report.txt", 0, info, SHGFI_DISPLAYNAME | SHGFI_TYPENAME), 0u);
    EXPECT_EQ(String(info.szDisplayName), u"report.txt");
    // The type name comes from the extension, as "TXT File".
    EXPECT_EQ(String(info.szTypeName), u"TXT File");
    ASSERT_NE(QOZSHGetFileInfo(r + u"/Sub Folder", 0, info, SHGFI_TYPENAME), 0u);
    EXPECT_EQ(String(info.szTypeName), u"File folder");
    // A file that does not exist gives 0.
    EXPECT_EQ(QOZSHGetFileInfo(r + u"/none.txt", 0, info, SHGFI_TYPENAME), 0u);
    // With the file's attributes given, the disk is not asked.
    ASSERT_NE(QOZSHGetFileInfo(u"nowhere.PDF", FILE_ATTRIBUTE_NORMAL, info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES), 0u);
    // The upper-case extension still gives "PDF File" with no file on disk.
    EXPECT_EQ(String(info.szTypeName), u"PDF File");
    std::filesystem::remove_all(root);
}

} // namespace

#include "core/QOZUtils.h"

namespace {
TEST(QOZUtilsModule, LooksUpTheOptionalBlendingEntryPoints) {
    EXPECT_NE(hMSILib, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(AlphaBlendFunc), reinterpret_cast<void*>(&AlphaBlend));
    EXPECT_EQ(reinterpret_cast<void*>(TransparentBltFunc), reinterpret_cast<void*>(&TransparentBlt));
}
} // namespace
