/*
 * Checks that the resource bytes returned by AnchoredResourceBytes equal the file rtl/hello.bin,
 * read in binary mode from the test data directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "anchored_text.h"

TEST(ResourceAnchor, StaticLibraryResourceIsLinkedThroughItsAnchor) {
    std::ifstream f(QOZ_TEST_DATA "/rtl/hello.bin", std::ios::binary);
    ASSERT_TRUE(f);
    std::ostringstream expected;
    expected << f.rdbuf();
    EXPECT_EQ(AnchoredResourceBytes(), expected.str());
}
