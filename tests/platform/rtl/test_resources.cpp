/*
 * Tests the resource layer. FindResource locates a resource by name or numeric id and by type.
 * LoadResource, LockResource and SizeofResource expose its bytes, and a miss sets the last error.
 * TResourceStream wraps a found resource as a read-only stream. Resources compiled into the test
 * and resources added by RegisterResource are found and enumerated the same way, and names and
 * string types compare without regard to case.
 */
#include "rtl/Resources.h"
#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <string>

// The resources come from tests/data/rtl, embedded by qoz_add_resources in this folder's build.
namespace {
// The explicit length of 24 keeps the embedded zero byte and every byte after it. Built from the
// literal alone, the string would stop at the zero.
const std::string kHello("Hello, resource!\n\0\1\377\"\\?\177", 24);

// The pointer comes from LoadResource then LockResource, and the length from SizeofResource, so
// zero bytes inside the data are kept.
std::string Bytes(HRSRC r) {
    auto* p = static_cast<const char*>(LockResource(LoadResource(HInstance, r)));
    return std::string(p, SizeofResource(HInstance, r));
}
} // namespace

TEST(ResourcesTest, EmbeddedFilesAreFoundByNameTypeOrId) {
    ASSERT_NE(HInstance, nullptr);
    HRSRC r = FindResource(HInstance, u"HELLO", RT_RCDATA);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Bytes(r), kHello);
    // A null module handle reaches the same resources as HInstance. MAKEINTRESOURCE(10) and the
    // string "#10" both name the same type as RT_RCDATA.
    EXPECT_EQ(FindResource(nullptr, u"hello", MAKEINTRESOURCE(10)), r); // names ignore case
    EXPECT_EQ(FindResource(HInstance, u"hello", u"#10"), r);
    // "RCDATA" as text is a named type, distinct from the numeric RT_RCDATA, so the lookup misses.
    EXPECT_EQ(FindResource(HInstance, u"Hello", u"RCDATA"), nullptr); // a string type is not RT_RCDATA

    // An integer name with a string type. "#120" is the string spelling of the same id, and the
    // type matches in any case.
    HRSRC id = FindResource(HInstance, MAKEINTRESOURCE(120), u"qoztest");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(FindResource(HInstance, u"#120", u"QOZTEST"), id);
    EXPECT_EQ(SizeofResource(HInstance, id), 0u);
    HRSRC cafe = FindResource(HInstance, u"CAF\u00C9", u"QozTest");
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(Bytes(cafe), kHello);
    EXPECT_EQ(FreeResource(LoadResource(HInstance, cafe)), 0);
}

TEST(ResourcesTest, MissingResourcesReportTheirError) {
    // Clearing the error first means each GetLastError below reflects only the call before it.
    SetLastError(0);
    EXPECT_EQ(FindResource(HInstance, u"Nope", RT_RCDATA), nullptr);
    // A missing name and a missing type give different codes. A missing numeric id reports the
    // same code as a missing name.
    EXPECT_EQ(GetLastError(), 1814u);
    EXPECT_EQ(FindResource(HInstance, u"Hello", u"NOTYPE"), nullptr);
    EXPECT_EQ(GetLastError(), 1813u);
    EXPECT_EQ(FindResource(HInstance, MAKEINTRESOURCE(121), u"QozTest"), nullptr);
    EXPECT_EQ(GetLastError(), 1814u);
    try {
        TResourceStream s(HInstance, u"Nope", RT_RCDATA);
        FAIL();
    } catch (const EResNotFound& e) {
        // The message quotes the requested name.
        EXPECT_EQ(e.Message(), u"Resource Nope not found");
    }
    EXPECT_THROW(TResourceStream(HInstance, MAKEINTRESOURCE(7), RT_RCDATA), EResNotFound);
}

TEST(ResourcesTest, RegisteredAtRunTimeAndEnumerated) {
    static const char data[] = "abc";
    // RegisterResource adds a resource at run time under a name and a type. It then shows up next
    // to the compiled-in ones.
    RegisterResource(u"Extra", u"QozTest", data, 3);
    std::vector<String> names;
    // The callback receives the vector through the NativeInt parameter and returns true after each
    // name, so every resource of the type is listed.
    EnumResourceNames(HInstance, u"QOZTEST",
                      [](HINSTANCE, const Char*, const Char* name, NativeInt param) {
                          reinterpret_cast<std::vector<String>*>(param)->push_back(ResourceNameToString(name));
                          return true;
                      },
                      reinterpret_cast<NativeInt>(&names));
    // ResourceNameToString writes integer ids with a leading '#'. Names keep the case they were
    // registered with.
    EXPECT_EQ(names, (std::vector<String>{u"#120", u"Caf\u00E9", u"Extra"}));
    static const char other[] = "xy";
    // Name and type match regardless of case, so this registration replaces "Extra": its size
    // becomes 2, not 3.
    RegisterResource(u"EXTRA", u"qoztest", other, 2); // same resource: replaced
    EXPECT_EQ(SizeofResource(HInstance, FindResource(HInstance, u"extra", u"QozTest")), 2u);
    // Unregistering succeeds once; a second call finds nothing and returns false.
    EXPECT_TRUE(UnregisterResource(u"Extra", u"QozTest"));
    EXPECT_FALSE(UnregisterResource(u"Extra", u"QozTest"));
}

TEST(ResourcesTest, ResourceStreamReadsButNeverWrites) {
    TResourceStream s(HInstance, u"Hello", RT_RCDATA);
    EXPECT_EQ(s.Size(), 24);
    char buf[5] = {};
    s.ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "Hello");
    // Seek(-1, soEnd) places the position on the last byte. After reading it, the next typed read
    // has no data and raises EReadError.
    s.Seek(-1, soEnd);
    EXPECT_EQ(s.ReadValue<Byte>(), 0x7F);
    EXPECT_THROW(s.ReadValue<Byte>(), EReadError);
    try {
        s.WriteValue<Byte>(1);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), u"Can't write to a read-only resource stream");
    }
    TMemoryStream copy;
    // A count of 0 makes CopyFrom copy the whole resource from its start, whatever the current
    // position.
    copy.CopyFrom(&s, 0);
    EXPECT_EQ(std::string(static_cast<char*>(copy.Memory()), 24), kHello);
    TResourceStream empty(HInstance, u"#120", u"QozTest");
    EXPECT_EQ(empty.Size(), 0);
}
