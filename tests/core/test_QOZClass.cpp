#include "core/QOZClass.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
    int calls = 0;
    TObject* sender = nullptr;
    TNotifyEvent Event() {
        return TNotifyEvent([this](TObject* s) {
            ++calls;
            sender = s;
        });
    }
};

TEST(QOZObject, UpdateFlagDoesNotNest) {
    TQOZObject o(nullptr);
    Counter c;
    o.SetOnChange(c.Event());
    o.BeginUpdate();
    o.BeginUpdate();
    o.Change();
    EXPECT_EQ(c.calls, 0);
    o.EndUpdate(false);
    EXPECT_FALSE(o.IsUpdating());
    o.Change(); // fires at once: the first EndUpdate ended the update
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.sender, &o);
    o.BeginUpdate();
    o.EndUpdate(true); // one notification even though nothing changed
    EXPECT_EQ(c.calls, 2);
    o.GetChange(nullptr);
    EXPECT_EQ(c.calls, 3);
    EXPECT_EQ(o.GetSetStr(), u"");
}

TEST(QOZObject, ClassReferenceCreatesWithOwner) {
    TQOZMargins owner;
    std::unique_ptr<TObject> made(TQOZObject::StaticClass()->Create(&owner));
    auto* o = dynamic_cast<TQOZObject*>(made.get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Owner(), &owner);
    EXPECT_EQ(o->ClassName(), u"TQOZObject");
}

TEST(QOZMargins, SettersNotifyOnlyOnChange) {
    TQOZMargins m(TRect(1, 2, 3, 4));
    EXPECT_EQ(m.AsRect(), TRect(1, 2, 3, 4));
    EXPECT_EQ(m.Left(), 1);
    EXPECT_EQ(m.Top(), 2);
    Counter c;
    m.SetOnChange(c.Event());
    m.SetLeft(1);
    EXPECT_EQ(c.calls, 0);
    m.SetLeft(5);
    m.SetBottom(9);
    EXPECT_EQ(c.calls, 2);
    EXPECT_EQ(c.sender, &m);
    EXPECT_EQ(m.AsRect(), TRect(5, 2, 3, 9));

    TQOZMargins copy(0, 0, 0, 0);
    Counter cc;
    copy.SetOnChange(cc.Event());
    copy.Assign(&m);
    EXPECT_EQ(copy.AsRect(), m.AsRect());
    EXPECT_EQ(cc.calls, 0);
    TQOZObject other(nullptr);
    EXPECT_THROW(copy.Assign(&other), EConvertError);
    EXPECT_EQ(TQOZMargins().AsRect(), TRect());
}

} // namespace
