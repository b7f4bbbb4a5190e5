/*
 * Tests that a control linked to a TAction takes the action's caption, hint, enabled and visible
 * state and keeps following it. They also check that clicking the control runs the action, that
 * the action's list can claim the execution first, that OnUpdate is reached through
 * InitiateAction, and that freeing the action unlinks the control.
 */
#include "test_controls_util.h"

#include "vcl/ActnList.h"

using namespace ctltest;

namespace {

using TActionsTest = TControlsTest;

TEST_F(TActionsTest, LinkedControlFollowsTheActionAndRunsIt) {
    TForm* form = NewForm();
    auto* list = new TActionList(form);
    auto* action = new TAction(form);
    action->SetActionList(list);
    action->SetCaption(u"&Save");
    action->SetHint(u"Save the file");
    int executed = 0;
    // The counter is captured by reference, so each later EXPECT on executed counts the OnExecute
    // calls that really happened.
    action->OnExecute = TNotifyEvent([&](TObject*) { ++executed; });
    auto* button = Make<TTestButton>(form, "Button", 10, 10, 75, 25);
    button->SetAction(action);
    EXPECT_EQ(button->Caption(), u"&Save");
    EXPECT_EQ(button->Hint(), u"Save the file");
    EXPECT_EQ(button->Action(), action);

    action->SetCaption(u"Save &as");
    action->SetEnabled(false);
    action->SetVisible(false);
    EXPECT_EQ(button->Caption(), u"Save &as");
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(button->Visible());
    action->SetEnabled(true);
    action->SetVisible(true);

    button->Click();
    EXPECT_EQ(executed, 1);
    // A disabled action does not run.
    action->SetEnabled(false);
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(executed, 1);
    action->SetEnabled(true);

    // The list sees the action first and may take it.
    bool take = true;
    // The list handler sets handled only while take is true. The first click after this is
    // swallowed by the list and executed stays 1. Once take is false the action's own OnExecute
    // runs, which makes it 2.
    list->OnExecute = TActionEvent([&](TBasicAction* a, bool& handled) { handled = take && a == action; });
    button->Click();
    EXPECT_EQ(executed, 1);
    take = false;
    button->Click();
    EXPECT_EQ(executed, 2);

    // OnUpdate runs while the application is idle, through the active form's controls.
    int updates = 0;
    action->OnUpdate = TNotifyEvent([&](TObject*) { ++updates; });
    // InitiateAction is called directly instead of idling the application, so exactly one OnUpdate
    // call is expected.
    button->InitiateAction();
    EXPECT_EQ(updates, 1);

    // Freeing the action unlinks the control.
    delete action;
    EXPECT_EQ(button->Action(), nullptr);
    EXPECT_EQ(list->ActionCount(), 0);
    button->Click(); // nothing to run, nothing breaks
}

TEST_F(TActionsTest, GroupedActionsCheckLikeRadioItemsAndAutoCheckToggles) {
    TForm* form = NewForm();
    auto* list = new TActionList(form);
    std::vector<TAction*> acts;
    for (int i = 0; i < 3; ++i) {
        auto* a = new TAction(form);
        a->SetActionList(list);
        a->SetGroupIndex(1);
        acts.push_back(a);
    }
    // All three share group index 1, so checking acts[2] unchecks acts[0], like radio items.
    acts[0]->SetChecked(true);
    acts[2]->SetChecked(true);
    EXPECT_FALSE(acts[0]->Checked());
    EXPECT_TRUE(acts[2]->Checked());
    // The toggle is in no list and no group. With AutoCheck, each Execute flips Checked: false to
    // true, then back to false.
    auto* toggle = new TAction(form);
    toggle->SetAutoCheck(true);
    toggle->OnExecute = TNotifyEvent([](TObject*) {});
    toggle->Execute();
    EXPECT_TRUE(toggle->Checked());
    toggle->Execute();
    EXPECT_FALSE(toggle->Checked());
    EXPECT_EQ(acts[1]->Index(), 1);
}

} // namespace
