// Window-procedure hooks: the before/after chain and restoring the control's procedure.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "core/QOZHookComponent.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

// An application message number above WM_USER, used only as a probe that the hooks and the control
// log.
constexpr UINT WM_PROBE = WM_USER + 7;

// Logs "ctl" when WM_PROBE or WM_QUIT reaches the control's own WndProc, which shows whether a
// hook let the message through.
class TProbeControl : public TCustomControl {
    DECLARE_CLASS(TProbeControl, TCustomControl)
public:
    explicit TProbeControl(TComponent* AOwner) : TCustomControl(AOwner) {}
    std::vector<std::string>* Log = nullptr;

protected:
    void WndProc(TMessage& M) override {
        if (Log && (M.Msg == WM_PROBE || M.Msg == WM_QUIT)) Log->push_back("ctl");
        TCustomControl::WndProc(M);
    }
};
IMPLEMENT_CLASS(TProbeControl)

class THooksTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    std::vector<std::string> Log;
    // Each test starts from a freshly reset application.
    void SetUp() override { ResetApplication(); }
    // Finalizing the global hook list after each test keeps hooks and the list window from
    // carrying over into the next test.
    void TearDown() override { QOZHookListFinalize(); }

    // Creates a hook on C whose before and after handlers log only WM_PROBE and WM_QUIT, tagged
    // with Name; HandleBefore is written to handled, so true stops the message before it reaches
    // the control. The caller owns the returned hook.
    TQOZHookComponent* Hook(TControl* C, const char* Name, bool HandleBefore = false) {
        auto* h = new TQOZHookComponent(nullptr);
        std::string n = Name;
        h->OnBeforeProcess = TQOZHookEvent([this, n, HandleBefore](TObject*, TMessage& m, bool& handled) {
            if (m.Msg != WM_PROBE && m.Msg != WM_QUIT) return;
            Log.push_back(n + ":before");
            handled = HandleBefore;
        });
        h->OnAfterProcess = TQOZHookEvent([this, n](TObject*, TMessage& m, bool&) {
            if (m.Msg == WM_PROBE || m.Msg == WM_QUIT) Log.push_back(n + ":after");
        });
        h->SetControl(C);
        return h;
    }
};

// B is hooked last, so it runs first, and its before handler marks WM_PROBE as handled. The
// control and A's before handler are skipped, but both after handlers still run, newest first.
TEST_F(THooksTest, ChainRunsNewestFirstAndAHandledBeforeSkipsTheControl) {
    TProbeControl ctl(nullptr);
    ctl.Log = &Log;
    TWndMethod original = ctl.WindowProc;
    std::unique_ptr<TQOZHookComponent> a(Hook(&ctl, "A"));
    std::unique_ptr<TQOZHookComponent> b(Hook(&ctl, "B", true));
    ctl.Perform(WM_PROBE, 0, 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"B:before", "B:after", "A:after"}));

    Log.clear();
    // For WM_QUIT the expected log has no before entries: the control receives the message,
    // followed by both after handlers.
    ctl.Perform(WM_QUIT, 0, 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"ctl", "B:after", "A:after"}));

    // Deactivating A alone leaves B's hook in place; the control's original WindowProc comes back
    // only when both are inactive.
    a->SetActive(false);
    EXPECT_FALSE(ctl.WindowProc == original);
    b->SetActive(false);
    EXPECT_TRUE(ctl.WindowProc == original);
    Log.clear();
    ctl.Perform(WM_PROBE, 0, 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"ctl"}));
}

// Moving the hook to a second control restores the first control's WindowProc, and OnMessage then
// sees the second control's messages.
TEST_F(THooksTest, ControlAssignmentRemovalAndOnMessage) {
    TProbeControl one(nullptr), two(nullptr);
    one.Log = two.Log = &Log;
    TWndMethod oneProc = one.WindowProc;
    std::unique_ptr<TQOZHookComponent> h(Hook(&one, "H"));
    int messages = 0;
    h->OnMessage = TQOZHookEvent([&](TObject*, TMessage& m, bool&) {
        if (m.Msg == WM_PROBE) ++messages;
    });
    h->SetControl(&two);
    EXPECT_TRUE(one.WindowProc == oneProc);
    two.Perform(WM_PROBE, 0, 0);
    EXPECT_EQ(messages, 1);
    {
        auto* gone = new TProbeControl(nullptr);
        h->SetControl(gone);
        delete gone; // its removal notice detaches the hook
        EXPECT_EQ(h->Control(), nullptr);
    }
    // A handler that deactivates another hook mid-chain must not run past the list.
    std::unique_ptr<TQOZHookComponent> first(Hook(&one, "F"));
    std::unique_ptr<TQOZHookComponent> second(Hook(&one, "S"));
    second->OnBeforeProcess = TQOZHookEvent([&](TObject*, TMessage& m, bool&) {
        if (m.Msg == WM_PROBE) {
            first->SetActive(false);
            second->SetActive(false);
        }
    });
    Log.clear();
    one.Perform(WM_PROBE, 0, 0);
    // Both hooks are deactivated from inside the chain, and the control's procedure is back once
    // Perform returns.
    EXPECT_TRUE(one.WindowProc == oneProc);
}

// A designing hook does not install itself when a control is assigned; it waits until it is made
// design active.
TEST_F(THooksTest, DesignTimeHooksWaitForDesignActiveAndTheListWindowAllowsEndSession) {
    TProbeControl ctl(nullptr);
    ctl.Log = &Log;
    TWndMethod original = ctl.WindowProc;
    TQOZHookComponent h(nullptr);
    h.SetDesigning(true);
    h.SetControl(&ctl);
    EXPECT_TRUE(ctl.WindowProc == original);
    h.SetDesignActive(true);
    EXPECT_FALSE(ctl.WindowProc == original);
    ASSERT_NE(QOZHookListHandle(), nullptr);
    // The hook list's window answers WM_QUERYENDSESSION with 1, so it does not hold up the end of
    // a session.
    EXPECT_EQ(SendMessage(QOZHookListHandle(), WM_QUERYENDSESSION, 0, 0), 1);
    h.SetControl(nullptr);
    EXPECT_TRUE(ctl.WindowProc == original);
}

// A window-procedure component sees its form's messages until it is disabled.
class TProbeWndProc : public TQOZWndProcComponent {
public:
    using TQOZWndProcComponent::TQOZWndProcComponent;
    using TQOZWndProcComponent::SetEnabled;
    int Seen = 0;

protected:
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_PROBE) ++Seen;
        TQOZWndProcComponent::WndProc(M);
    }
};

// Disabling and then enabling again installs the component on its owning form. Disabling once more
// restores the form's original WindowProc, so later messages go unseen.
TEST_F(THooksTest, WndProcComponentHooksItsFormAndRestores) {
    TCustomForm* form = TCustomForm::CreateNew(nullptr);
    TWndMethod original = form->WindowProc;
    auto* c = new TProbeWndProc(form);
    c->SetEnabled(false);
    c->SetEnabled(true);
    EXPECT_TRUE(c->ExistWndProcOld());
    form->Perform(WM_PROBE, 0, 0);
    EXPECT_EQ(c->Seen, 1);
    c->SetEnabled(false);
    EXPECT_TRUE(form->WindowProc == original);
    form->Perform(WM_PROBE, 0, 0);
    EXPECT_EQ(c->Seen, 1);
    delete form;
}

} // namespace
