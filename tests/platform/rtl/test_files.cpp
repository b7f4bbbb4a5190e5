/*
 * Checks path splitting and joining, creating, renaming and deleting files and folders, wildcard
 * search, file timestamps and the process's arguments and environment. The FileUtilsTest fixture
 * makes a fresh directory under /tmp for each test, keeps it in Dir with a trailing slash so names
 * can be appended, and removes the whole tree in TearDown. Touch creates a file there of a given
 * number of zero bytes through TFileStream. Failures are checked by return values and by the codes
 * the test expects from GetLastError, FindFirst and FindNext.
 */
#include "rtl/FileUtils.h"
#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
class FileUtilsTest : public ::testing::Test {
protected:
    String Dir; // with a trailing '/'
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in the buffer in place and returns that buffer.
        char tmpl[] = "/tmp/qoz_files_XXXXXX";
        Dir = Str(mkdtemp(tmpl)) + u"/";
    }
    void TearDown() override { std::filesystem::remove_all(UTF8Encode(Dir)); }
    void Touch(const String& name, int bytes = 0) {
        TFileStream f(Dir + name, fmCreate);
        // Writes zero bytes one at a time until the requested size is reached.
        for (int i = 0; i < bytes; ++i) f.WriteValue<Byte>(0);
    }
};
} // namespace

TEST(PathTest, PiecesOfPaths) {
    // The path keeps its trailing slash and the dir drops it except at the root, the extension
    // comes from the last dot in the name only, a name starting with a dot is all extension, and
    // there is never a drive.
    struct Case {
        const char16_t *name, *path, *dir, *file, *ext;
    } cases[] = {
        {u"/usr/lib/libx.so.6", u"/usr/lib/", u"/usr/lib", u"libx.so.6", u".6"},
        {u"/top", u"/", u"/", u"top", u""},
        {u"rel/dir.d/noext", u"rel/dir.d/", u"rel/dir.d", u"noext", u""},
        {u"file.txt", u"", u"", u"file.txt", u".txt"},
        {u"/dir/", u"/dir/", u"/dir", u"", u""},
        {u"/home/.hidden", u"/home/", u"/home", u".hidden", u".hidden"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ExtractFileDrive(c.name), u"");
    }
    // Only the name's extension is changed, so the dot in a.b is left alone; a name without one
    // gains it, and an empty extension removes it.
    EXPECT_EQ(ChangeFileExt(u"/a.b/c.txt", u".png"), u"/a.b/c.png");
    EXPECT_EQ(ChangeFileExt(u"/a.b/c", u".png"), u"/a.b/c.png");
    EXPECT_EQ(ChangeFileExt(u"c.txt", u""), u"c");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a/"), u"/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a"), u"/a");
    // Dots, double dots and repeated slashes collapse; .. at the root stays at the root, a
    // trailing slash is kept, and relative names are joined to the current directory.
    EXPECT_EQ(ExpandFileName(u"/a/./b/../c//d"), u"/a/c/d");
    EXPECT_EQ(ExpandFileName(u"/../x/"), u"/x/");
    EXPECT_EQ(ExpandFileName(u"x"), IncludeTrailingPathDelimiter(GetCurrentDir()) + u"x");
    // The base's file name is ignored; only its directory is used.
    EXPECT_EQ(ExtractRelativePath(u"/a/b/base.txt", u"/a/c/d/f.txt"), u"../c/d/f.txt");
    EXPECT_EQ(ExtractRelativePath(u"/a/b/", u"/a/b/f.txt"), u"f.txt");
    // The index is 1-based: position 2 of "a/" is the slash, and position 3 is past the end.
    EXPECT_TRUE(IsPathDelimiter(u"a/", 2));
    EXPECT_FALSE(IsPathDelimiter(u"a/", 3));
}

TEST_F(FileUtilsTest, CreateRenameDeleteFilesAndFolders) {
    // The last component has non-ASCII characters.
    String deep = Dir + u"x/y/\u00E9t\u00E9";
    // Every missing level of the path is created.
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    EXPECT_THROW(ForceDirectories(u""), EInOutError);
    EXPECT_FALSE(CreateDir(deep)); // already there
    EXPECT_EQ(GetLastError(), 183u);

    Touch(u"x/f.txt", 3);
    EXPECT_TRUE(FileExists(Dir + u"x/f.txt"));
    EXPECT_FALSE(DirectoryExists(Dir + u"x/f.txt"));
    // A directory that still has entries is not removed.
    EXPECT_FALSE(RemoveDir(Dir + u"x")); // not empty
    Touch(u"other.txt");
    EXPECT_FALSE(RenameFile(Dir + u"x/f.txt", Dir + u"other.txt")); // never replaces
    EXPECT_TRUE(RenameFile(Dir + u"x/f.txt", Dir + u"g.txt"));
    EXPECT_FALSE(FileExists(Dir + u"x/f.txt"));
    // DeleteFile does not remove a directory.
    EXPECT_FALSE(DeleteFile(Dir + u"x"));
    EXPECT_TRUE(DeleteFile(Dir + u"g.txt"));
    EXPECT_FALSE(DeleteFile(Dir + u"g.txt"));
    EXPECT_EQ(GetLastError(), 2u);
    EXPECT_TRUE(RemoveDir(deep));
    EXPECT_EQ(FileGetAttr(Dir + u"x") & faDirectory, faDirectory);
    // A missing file gives -1 rather than an attribute set.
    EXPECT_EQ(FileGetAttr(Dir + u"missing"), -1);

    // The current directory is restored so later relative-path checks start from the same place.
    String here = GetCurrentDir();
    EXPECT_TRUE(SetCurrentDir(Dir + u"x"));
    EXPECT_TRUE(DirectoryExists(u"y"));
    EXPECT_TRUE(SetCurrentDir(here));
    EXPECT_FALSE(SetCurrentDir(Dir + u"nothing"));
}

TEST_F(FileUtilsTest, FindFirstMatchesWildcardsAndAttributes) {
    Touch(u"a.txt", 5);
    Touch(u"b.txt");
    Touch(u"c.bmp");
    Touch(u".hidden.txt");
    CreateDir(Dir + u"sub.txt");
    // FindClose is only called after FindFirst returned 0; names are sorted so checks don't depend
    // on the order entries are returned.
    auto find = [&](const String& pattern, Integer attr) {
        std::vector<String> names;
        TSearchRec sr;
        if (FindFirst(Dir + pattern, attr, sr) == 0) {
            do names.push_back(sr.Name);
            while (FindNext(sr) == 0);
            FindClose(sr);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    using V = std::vector<String>;
    // With attr 0 only plain files match; a leading-dot name also needs faAnyFile, faDirectory
    // adds directories such as . and .., and matching is case-sensitive.
    EXPECT_EQ(find(u"*.txt", 0), (V{u"a.txt", u"b.txt"}));
    EXPECT_EQ(find(u"?.*", 0), (V{u"a.txt", u"b.txt", u"c.bmp"}));
    EXPECT_EQ(find(u"*.txt", faDirectory), (V{u"a.txt", u"b.txt", u"sub.txt"}));
    EXPECT_EQ(find(u"*.txt", faAnyFile), (V{u".hidden.txt", u"a.txt", u"b.txt", u"sub.txt"}));
    EXPECT_EQ(find(u"*.*", faDirectory), (V{u".", u"..", u"a.txt", u"b.txt", u"c.bmp", u"sub.txt"}));
    EXPECT_EQ(find(u"*.TXT", 0), V{});

    TSearchRec sr;
    ASSERT_EQ(FindFirst(Dir + u"a.txt", faAnyFile, sr), 0);
    EXPECT_EQ(sr.Size, 5);
    EXPECT_EQ(sr.Attr & faDirectory, 0);
    EXPECT_NEAR(sr.TimeStamp, FileDateToDateTime(sr.Time), 1.0 / 86400);
    // The pattern names a single file, so the next step reports 18, the end of the search.
    EXPECT_EQ(FindNext(sr), 18);
    FindClose(sr);
    // A pattern with no match gives 2; a missing directory gives 3.
    EXPECT_EQ(FindFirst(Dir + u"*.none", faAnyFile, sr), 2);
    EXPECT_EQ(FindFirst(Dir + u"nodir/*", faAnyFile, sr), 3);
}

TEST_F(FileUtilsTest, FileDatesRoundTrip) {
    Touch(u"d.txt");
    const Integer age = 1700000000; // 2023-11-14 22:13:20 UTC
    // 0 means the date was set; FileAge then returns the same Integer, and the TDateTime overload
    // converts it back.
    EXPECT_EQ(FileSetDate(Dir + u"d.txt", age), 0);
    EXPECT_EQ(FileAge(Dir + u"d.txt"), age);
    TDateTime dt = 0;
    ASSERT_TRUE(FileAge(Dir + u"d.txt", dt));
    EXPECT_NEAR(dt, FileDateToDateTime(age), 1e-9);
    EXPECT_EQ(DateTimeToFileDate(dt), age);
    {
        TFileStream f(Dir + u"d.txt", fmOpenRead);
        // The date can also be read from an open handle.
        EXPECT_EQ(FileGetDate(f.Handle()), age);
    }
    EXPECT_FALSE(FileAge(Dir + u"none", dt));
    EXPECT_EQ(FileAge(Dir + u"none"), -1);
    // Setting a date on a missing file gives a nonzero result.
    EXPECT_NE(FileSetDate(Dir + u"none", age), 0);
    // In UTC the file date is plain Unix time.
    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    // Setting TZ to UTC and calling tzset makes conversion a pure offset: 0 seconds is day 25569
    // (1970-01-01), and day 25569.5 is 43200 seconds.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_DOUBLE_EQ(FileDateToDateTime(0), 25569.0);
    EXPECT_EQ(DateTimeToFileDate(25569.5), 43200);
    // The previous TZ, or its absence, is restored and reloaded so later tests see the original
    // zone.
    if (oldTz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(ProcessTest, CommandLineAndEnvironment) {
    // ParamStr(0) is the running test binary; indexes past ParamCount or below 0 give an empty
    // string.
    EXPECT_TRUE(FileExists(ParamStr(0)));
    EXPECT_EQ(ExtractFileName(ParamStr(0)), u"test_platform_rtl");
    EXPECT_GE(ParamCount(), 0);
    EXPECT_EQ(ParamStr(ParamCount() + 1), u"");
    EXPECT_EQ(ParamStr(-1), u"");
    // Value stored as UTF-8 bytes; it must come back as the matching UTF-16 string, and an unset
    // variable gives an empty string.
    setenv("QOZ_FILES_TEST", "\xC3\xA9t\xC3\xA9", 1);
    EXPECT_EQ(GetEnvironmentVariable(u"QOZ_FILES_TEST"), u"\u00E9t\u00E9");
    EXPECT_EQ(GetEnvironmentVariable(u"QOZ_FILES_TEST_UNSET"), u"");
}
