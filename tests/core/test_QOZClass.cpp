/*
 * Tests for the core object, margins, custom component and controller classes, driven through
 * their public calls and watched by a Counter that records each OnChange call and its sender.
 * TQOZObject's update state is checked as a flag that does not nest. The custom component's update
 * count does nest, and it notifies only when the count returns to zero. The controller tests
 * register TQOZChangeLink objects and check that Change tells the controller's own handler first
 * and then each link in registration order. They also check that links and controller can be
 * destroyed in either order, even during a broadcast, before the published properties and the
 * QOZSupports interface query are tested.
 */
#include "core/QOZClass.h"

#include "vcl/TypInfo.h"

#include <gtest/gtest.h>

namespace {

// Records how many times the returned event fired and the last sender it received; the lambda
// captures this, so a Counter must outlive every object its event is attached to.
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

// Two BeginUpdate calls followed by one EndUpdate leave the object no longer updating, which shows
// the update state is a flag rather than a count.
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
    // GetChange fires OnChange as well, here with a null argument, bringing the count to three.
    o.GetChange(nullptr);
    EXPECT_EQ(c.calls, 3);
    EXPECT_EQ(o.GetSetStr(), u"");
}

TEST(QOZObject, ClassReferenceCreatesWithOwner) {
    TQOZMargins owner;
    // made is declared after owner, so the created object is destroyed before the owner it was
    // given.
    std::unique_ptr<TObject> made(TQOZObject::StaticClass()->Create(&owner));
    auto* o = dynamic_cast<TQOZObject*>(made.get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Owner(), &owner);
    EXPECT_EQ(o->ClassName(), u"TQOZObject");
}

// Setters compare with the current value: SetLeft(1) on a left of 1 fires nothing, while the two
// real changes give two calls.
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
    // A margins object built with no arguments is the empty rectangle.
    EXPECT_EQ(TQOZMargins().AsRect(), TRect());
}

// Unlike TQOZObject, nested BeginUpdate calls are counted: the first EndUpdate(true) leaves one
// level open and fires nothing, and only the call that reaches zero notifies.
TEST(QOZCustomComponent, UpdateCounterNests) {
    TQOZBaseController c(nullptr); // the custom component with its change event published
    Counter n;
    c.SetOnChange(n.Event());
    c.BeginUpdate();
    c.BeginUpdate();
    c.EndUpdate(true);
    EXPECT_EQ(n.calls, 0);
    EXPECT_TRUE(c.IsUpdating());
    c.EndUpdate(true);
    EXPECT_EQ(n.calls, 1);
    EXPECT_EQ(n.sender, &c);
    c.EndUpdate(true); // unbalanced: stays at 0 and still notifies
    EXPECT_EQ(n.calls, 2);
    EXPECT_FALSE(c.IsUpdating());
    c.GetChange(nullptr);
    EXPECT_EQ(n.calls, 3);
    // The controller is expected not to be inheritable and to report the core package.
    EXPECT_FALSE(c.ComponentStyle().Contains(csInheritable));
    EXPECT_EQ(c.getQOZPackage(), QOZPackageCore);
}

// A controller whose loading state a test can set, as the stream reader does.
struct TestController : TQOZBaseController {
    using TQOZBaseController::TQOZBaseController;
    // Sets or clears csLoading directly in the protected component state, so Change can be tested
    // while the component counts as loading.
    void SetLoading(bool On) {
        if (On) FComponentState.Include(csLoading);
        else FComponentState.Exclude(csLoading);
    }
};

// Change calls the controller's own handler before the links, and then the links in registration
// order; each link receives the controller as its sender.
TEST(QOZBaseController, BroadcastsToItselfThenToLinksInOrder) {
    TestController c(nullptr);
    std::vector<std::string> order;
    std::vector<TObject*> senders;
    c.SetOnChange([&](TObject* s) {
        order.push_back("self");
        senders.push_back(s);
    });
    TQOZChangeLink a, b, d;
    // The structured binding is copied into the lambda with an init-capture, so each handler keeps
    // its own label after the loop ends.
    for (auto [link, name] : {std::pair{&a, "A"}, std::pair{&b, "B"}, std::pair{&d, "C"}}) {
        link->SetOnChange([&, name = name](TObject* s) {
            order.push_back(name);
            senders.push_back(s);
        });
        c.RegisterChanges(link);
        EXPECT_EQ(link->Sender(), &c);
    }
    c.RegisterChanges(nullptr);
    c.RegisterChanges(&a); // twice: told twice
    c.Change();
    EXPECT_EQ(order, (std::vector<std::string>{"self", "A", "B", "C", "A"}));
    for (TObject* s : senders) EXPECT_EQ(s, &c);

    order.clear();
    // a was registered twice and is unregistered twice; afterwards it has no sender and hears no
    // further broadcasts.
    c.UnRegisterChanges(&a);
    c.UnRegisterChanges(&a);
    EXPECT_EQ(a.Sender(), nullptr);
    // A Change made during an update, or while loading, reaches nobody, and EndUpdate(false) does
    // not make up the skipped notification.
    c.BeginUpdate();
    c.Change();
    c.EndUpdate(false);
    c.SetLoading(true);
    c.Change();
    EXPECT_TRUE(order.empty());
    c.SetLoading(false);
    c.Change();
    EXPECT_EQ(order, (std::vector<std::string>{"self", "B", "C"}));
    c.UnRegisterChanges(&b);
    c.UnRegisterChanges(&d);
}

// survivor is declared outside the block so that it outlives the controller; the test then expects
// its sender to be cleared.
TEST(QOZBaseController, LinksAndControllerOutliveEachOther) {
    auto* link = new TQOZChangeLink;
    TQOZChangeLink survivor;
    int calls = 0;
    {
        TQOZBaseController c(nullptr);
        c.RegisterChanges(link);
        c.RegisterChanges(&survivor);
        delete link; // unregisters itself
        survivor.SetOnChange([&](TObject*) { ++calls; });
        c.Change();
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(survivor.Sender(), nullptr);
    survivor.Change(); // told with no sender, harmlessly
    EXPECT_EQ(calls, 2);
}

// a's handler deletes the two links registered after it, and the test expects the broadcast to
// stop there rather than reach the freed links, so only one call is counted.
TEST(QOZBaseController, LinksThatGoAwayDuringTheBroadcast) {
    TQOZBaseController c(nullptr);
    auto* b = new TQOZChangeLink;
    auto* d = new TQOZChangeLink;
    TQOZChangeLink a;
    int told = 0;
    a.SetOnChange([&](TObject*) {
        ++told;
        delete b;
        delete d;
    });
    b->SetOnChange([&](TObject*) { ++told; });
    d->SetOnChange([&](TObject*) { ++told; });
    c.RegisterChanges(&a);
    c.RegisterChanges(b);
    c.RegisterChanges(d);
    c.Change();
    EXPECT_EQ(told, 1);
    c.UnRegisterChanges(&a);
}

// About is published but not stored, and OnChange is published too; for margins, a Left of 1 is
// not the default while the untouched Bottom is.
TEST(QOZBaseController, PublishedProperties) {
    TQOZBaseController c(nullptr);
    c.SetAbout(u"text");
    PPropInfo about = GetPropInfo(&c, u"About");
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(IsStoredProp(&c, about));
    EXPECT_NE(GetPropInfo(&c, u"OnChange"), nullptr);
    TQOZMargins m(1, 0, 0, 0);
    EXPECT_FALSE(IsDefaultPropertyValue(&m, GetPropInfo(&m, u"Left")));
    EXPECT_TRUE(IsDefaultPropertyValue(&m, GetPropInfo(&m, u"Bottom")));
}

// An interface that no class here implements, used to check that QOZSupports reports false for it.
struct INotThere : IInterface {
    INTERFACE_ID("{11111111-2222-3333-4444-555555555555}")
};

TEST(QOZSupports, QueriesComponents) {
    // A non-null marker value shows that a failed query on a null object leaves the out parameter
    // unwritten.
    IQOZComponent* intf = reinterpret_cast<IQOZComponent*>(0x1);
    EXPECT_FALSE(QOZSupports<IQOZComponent>(nullptr, IQOZComponent::IID, intf));
    EXPECT_EQ(intf, reinterpret_cast<IQOZComponent*>(0x1)); // untouched
    TQOZBaseController c(nullptr);
    ASSERT_TRUE(QOZSupports(&c, IQOZComponent::IID, intf));
    EXPECT_EQ(intf->getQOZPackage(), QOZPackageCore);
    // A plain TComponent does not expose IQOZComponent, so the query fails.
    TComponent plain(nullptr);
    EXPECT_FALSE(QOZSupports(&plain, IQOZComponent::IID, intf));
    INotThere* none = nullptr;
    EXPECT_FALSE(QOZSupports(&c, INotThere::IID, none));
}

} // namespace
