/*
 * Checks TPersistent::Assign. A TPoint3 copies X from another TPoint3 through its override. Any
 * other source goes to the inherited Assign, which raises EConvertError naming both classes, or
 * "nil" for a null source.
 */
#include "rtl/Persistent.h"

#include <gtest/gtest.h>

namespace {
class TPoint3 : public TPersistent {
    DECLARE_CLASS(TPoint3, TPersistent)
public:
    int X = 0;
    void Assign(TPersistent* Source) override {
        // Only a TPoint3 source is copied here. A TOther or a null pointer falls through to
        // inherited::Assign, which the test expects to throw.
        if (auto p = dynamic_cast<TPoint3*>(Source)) X = p->X;
        else inherited::Assign(Source);
    }
};
class TOther : public TPersistent {
    DECLARE_CLASS(TOther, TPersistent)
};
IMPLEMENT_CLASS(TPoint3)
IMPLEMENT_CLASS(TOther)

TEST(TPersistentTest, AssignCopiesKnownClassesAndRejectsOthers) {
    TPoint3 a, b;
    b.X = 7;
    a.Assign(&b);
    EXPECT_EQ(a.X, 7);
    TOther o;
    try {
        a.Assign(&o);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TOther to a TPoint3");
    }
    try {
        a.Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TPoint3");
    }
}
} // namespace
