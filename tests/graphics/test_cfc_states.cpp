// Face-controller states: matching a control's flags to a state, reading patterns from streams,
// and state objects that refer to a face controller's setting objects by name.
#include "graphics/QOZCFCStates.h"
#include "graphics/QOZCaption.h"
#include "rtl/StringList.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

namespace {

// Holds a setting-object list and the states that refer to it, as a face controller does.
class TStatesHost : public TComponent {
    DECLARE_CLASS(TStatesHost, TComponent)
public:
    // Links the states to this host's setting list, so names held by the states resolve against
    // FObjects. FObjects is declared first and so already exists here.
    explicit TStatesHost(TComponent* AOwner) : TComponent(AOwner) {
        FStates.SetSettingsObjects(&FObjects);
    }
    TQOZCFCStateObjects* States() { return &FStates; }
    // Stores a copy via Assign rather than taking the pointer, so the host keeps owning its own
    // collection.
    void SetStates(TQOZCFCStateObjects* V) { FStates.Assign(V); }
    TQOZCFCSettingObjects& Objects() { return FObjects; }

private:
    TQOZCFCSettingObjects FObjects{nullptr};
    TQOZCFCStateObjects FStates{this};
};

// Publishing States is what makes ComponentToText and TextToComponent write and read the
// collection.
PUBLISHED(TStatesHost) { b.property(u"States", &TStatesHost::States, &TStatesHost::SetStates); }

} // namespace

// The cases fix the precedence: disabled, then error, focused, hot, pressed, read-only and
// modified, with normal when nothing applies. For example, focus with the mouse gives focused, and
// pressed with the mouse gives hot.
TEST(CFCStates, FlagsMatchTheFirstStateByPrecedence) {
    struct Case {
        bool disabled, wrong, focused, readOnly, mouse, pressed, modified;
        TQOZStateList expect;
    } cases[] = {
        {false, false, true, false, true, false, false, stateFocused},
        {false, false, false, false, true, true, false, stateHot},
        {false, false, false, false, false, true, false, statePressed},
        {false, false, false, true, false, false, true, stateReadOnly},
        {true, true, false, false, false, false, false, stateDisabled},
        {false, true, true, false, false, false, false, stateError},
        {false, false, false, false, false, false, true, stateModified},
        {false, false, false, false, false, true, true, statePressed},
        {false, false, false, false, false, false, false, stateNormal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QOZCFCfindState(c.disabled, c.wrong, c.focused, c.readOnly, c.mouse, c.pressed, c.modified),
                  c.expect);
    // Every combination lands on one of the eight.
    for (int bits = 0; bits < 128; ++bits) {
        auto s = QOZCFCfindState(bits & 1, bits & 2, bits & 4, bits & 8, bits & 16, bits & 32, bits & 64);
        EXPECT_EQ(QOZCFCfindState(s), s) << bits;
    }
    // The eight states are listed by index, with Hot at 4 and Normal at 7. Index 8 is out of range
    // and throws EListError.
    EXPECT_EQ(QOZCFCGetAvailableStatesCount(), 8);
    EXPECT_EQ(QOZCFCGetAvailableState(4), stateHot);
    EXPECT_EQ(QOZCFCGetAvailableStateName(7), u"Normal");
    EXPECT_THROW(QOZCFCGetAvailableState(8), EListError);
    // A pattern that names no state falls back to stateNormal.
    EXPECT_EQ(QOZCFCfindState(TQOZStateList{1, 1, 1, 1, 1, 1, 1}), stateNormal);
}

// Kind is written as a bracketed list of numbers, and state entries refer to setting objects by
// name.
TEST(CFCStates, KindStreamsAndIsNormalisedOnReading) {
    TStatesHost src(nullptr);
    src.Objects().Add(cfcFont);
    auto* item = src.States()->Add();
    item->SetKind(stateFocused);
    item->Add(src.Objects().Items(0), false);
    String text = ComponentToText(&src);
    EXPECT_NE(UTF8Encode(text).find("Kind = ("), std::string::npos) << UTF8Encode(text);

    TStatesHost dst(nullptr);
    dst.Objects().Add(cfcFont);
    TextToComponent(text, &dst);
    ASSERT_EQ(dst.States()->Count(), 1);
    EXPECT_EQ(dst.States()->Items(0)->Kind(), stateFocused);
    // Reading restores the entry's name, here the font's generated name TFont0.
    ASSERT_EQ(dst.States()->Items(0)->Settings()->Count(), 1);
    EXPECT_EQ(dst.States()->Items(0)->Settings()->Strings(0), u"TFont0");
    dst.States()->Synchronize(); // names bind to objects once loading is over
    EXPECT_EQ(dst.States()->Items(0)->Settings()->Objects(0), dst.Objects().Items(0));

    // Each list is read into a fresh host and must map to the given state.
    struct Case {
        const char* list;
        TQOZStateList expect;
    } cases[] = {
        {"1 0 0 0 0 2 2", stateFocused},
        {"1 1 1 1 1 1 1", stateNormal},
        {"2 1 0 0 2 2 2 7 9", stateHot}, // the first seven count
        {"0 0 0 0 0 0", stateNormal},    // one short: not a named state
    };
    for (const Case& c : cases) {
        // The smallest form text with one item that sets only Kind.
        String form = u"object TStatesHost\n  States = <\n    item\n      Kind = (" + UTF8Decode(c.list) +
                      u")\n    end>\nend\n";
        TStatesHost h(nullptr);
        TextToComponent(form, &h);
        ASSERT_EQ(h.States()->Count(), 1);
        EXPECT_EQ(h.States()->Items(0)->Kind(), c.expect) << c.list;
    }
}

// Add(object, flag) accepts only objects from the host's list, and a state keeps at most one
// setting per class.
TEST(CFCStates, AddKeepsOneSettingOfEachClass) {
    TStatesHost h(nullptr);
    TQOZCFCSettingObjects& objs = h.Objects();
    objs.Add(cfcFont);
    objs.Add(cfcFont);
    objs.Add(cfcFontFX);
    auto* s = h.States()->Add();
    TFont stranger;
    // A font outside the host's list is refused even with the replace flag set.
    EXPECT_FALSE(s->Add(&stranger, true));
    EXPECT_TRUE(s->Add(objs.Items(0), false));
    // A second font is refused while the flag is false, leaving the first font in place.
    EXPECT_FALSE(s->Add(objs.Items(1), false));
    EXPECT_EQ(s->Settings()->Objects(0), objs.Items(0));
    // With the flag true, the second font replaces the first in the same slot and takes its own
    // name, TFont1.
    EXPECT_TRUE(s->Add(objs.Items(1), true));
    EXPECT_EQ(s->Settings()->Count(), 1);
    EXPECT_EQ(s->Settings()->Objects(0), objs.Items(1));
    EXPECT_EQ(s->Settings()->Strings(0), u"TFont1");
    EXPECT_TRUE(s->Add(objs.Items(2), false));
    EXPECT_EQ(s->IndexOfSetting(cfcFont3D), 1); // an effect caption is a 3D caption
    EXPECT_EQ(s->IndexOfSetting(cfcBevel), -1);
    EXPECT_EQ(s->IndexOfSetting(cfcUnknown), -1);
    // Paint with no control returns false.
    EXPECT_FALSE(s->Paint(nullptr));
}

// Checks that states follow changes in the setting list: renames through SynchronizeNames and
// removals through Synchronize.
TEST(CFCStates, SynchronizeFollowsRemovalsAndRenames) {
    TStatesHost h(nullptr);
    TQOZCFCSettingObjects& objs = h.Objects();
    objs.Add(cfcFont);
    objs.Add(cfcBevel);
    auto* a = h.States()->Add();
    auto* b = h.States()->Add();
    a->SetKind(stateHot);
    b->SetKind(stateFocused);
    for (auto* s : {a, b}) {
        s->Add(objs.Items(0), false);
        s->Add(objs.Items(1), false);
    }
    // ItemByKind gives the index of the state with that pattern, or -1 when no state has it.
    EXPECT_EQ(h.States()->ItemByKind(stateFocused), 1);
    EXPECT_EQ(h.States()->ItemByKind(stateError), -1);

    objs.SetObjName(1, u"Frame");
    h.States()->SynchronizeNames();
    EXPECT_EQ(a->Settings()->Strings(1), u"Frame");

    // After the font is removed, Synchronize drops its entry from both states, and the bevel, now
    // at index 0, remains as Frame.
    objs.Remove(objs.Items(0));
    h.States()->Synchronize();
    for (auto* s : {a, b}) {
        ASSERT_EQ(s->Settings()->Count(), 1);
        EXPECT_EQ(s->Settings()->Strings(0), u"Frame");
    }

    auto* c = h.States()->Add();
    // Assign copies the kind and the links to the same setting objects, not copies of those
    // objects.
    c->Assign(a);
    EXPECT_EQ(c->Kind(), stateHot);
    EXPECT_EQ(c->Settings()->Objects(0), objs.Items(0));
}
