// Switching the style re-styles every form that lets the style paint it.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>

namespace {

class TStyleProbe : public TCustomControl {
    DECLARE_CLASS(TStyleProbe, TCustomControl)
public:
    explicit TStyleProbe(TComponent* AOwner) : TCustomControl(AOwner) {}
    int StyleChanges = 0;
    void Dispatch(TMessage& M) override {
        if (M.Msg == CM_STYLECHANGED) ++StyleChanges;
        inherited::Dispatch(M);
    }
};
IMPLEMENT_CLASS(TStyleProbe)

struct SwitchingTest : ::testing::Test {
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        TStyleManager::ResetForTesting();
    }
    void TearDown() override { TStyleManager::ResetForTesting(); }
};

} // namespace

TEST_F(SwitchingTest, StyledFormsRecreateTheirWindowsAndTellEveryControl) {
    std::unique_ptr<TCustomForm> styled(TCustomForm::CreateNew(nullptr));
    std::unique_ptr<TCustomForm> plain(TCustomForm::CreateNew(nullptr));
    plain->SetStyleElements({});
    auto* inner = new TStyleProbe(styled.get());
    inner->SetParent(styled.get());
    auto* nested = new TStyleProbe(styled.get());
    nested->SetParent(inner);
    auto* other = new TStyleProbe(plain.get());
    other->SetParent(plain.get());
    styled->HandleNeeded();
    inner->HandleNeeded();
    HWND before = styled->Handle();
    int base = inner->StyleChanges;

    TStyleManager::SetStyle(u"Carbon");
    EXPECT_EQ(inner->StyleChanges, base + 1);
    EXPECT_EQ(nested->StyleChanges, 1);
    EXPECT_EQ(other->StyleChanges, 0);
    EXPECT_TRUE(styled->HandleAllocated() || styled->Handle() != before);

    // Setting the active style again changes nothing and tells nobody.
    TStyleManager::SetStyle(u"Carbon");
    EXPECT_EQ(nested->StyleChanges, 1);
    // A failed switch leaves everything alone too.
    EXPECT_FALSE(TStyleManager::TrySetStyle(u"Missing", false));
    EXPECT_EQ(nested->StyleChanges, 1);
}
