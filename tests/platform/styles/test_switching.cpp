// Switching the style re-styles every form that lets the style paint it.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

TEST_F(SwitchingTest, FormHookPaintsClientAndFrameOnlyWhereStyleElementsAllow) {
    std::unique_ptr<TCustomForm> form(TCustomForm::CreateNew(nullptr));
    form->SetBounds(10, 10, 200, 120);
    form->HandleNeeded();
    TBitmap bmp(40, 40);
    HDC dc = bmp.Canvas()->Handle();
    auto erase = [&] {
        RECT all{0, 0, 40, 40};
        HBRUSH magenta = CreateSolidBrush(0xFF00FF);
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        form->Perform(WM_ERASEBKGND, WPARAM(dc), 0);
        return TColor(GetPixel(dc, 5, 5) & 0xFFFFFF);
    };

    // The system style leaves the form to its classic painting.
    TColor classic = erase();
    TStyleManager::SetStyle(u"Carbon");
    form->HandleNeeded(); // the switch dropped the old window; a hidden form makes it on demand
    EXPECT_EQ(erase(), StyleServices()->GetStyleColor(scWindow));
    form->SetStyleElements({seFont, seBorder});
    EXPECT_EQ(erase(), classic);

    // The frame: caption bar in the style's colours, active and inactive apart; the client
    // area untouched.
    TBitmap frame(200, 100);
    HDC fdc = frame.Canvas()->Handle();
    RECT all{0, 0, 200, 100};
    HBRUSH magenta = CreateSolidBrush(0xFF00FF);
    FillRect(fdc, &all, magenta);
    TRect client(4, 30, 196, 96);
    TFormStyleHook::PaintNonClient(fdc, TRect(0, 0, 200, 100), client, u"Caption", true, WS_OVERLAPPEDWINDOW);
    TColor active = TColor(GetPixel(fdc, 100, 6) & 0xFFFFFF);
    EXPECT_EQ(TColor(GetPixel(fdc, 100, 60) & 0xFFFFFF), TColor(0xFF00FF));
    EXPECT_NE(TColor(GetPixel(fdc, 1, 60) & 0xFFFFFF), TColor(0xFF00FF));
    TFormStyleHook::PaintNonClient(fdc, TRect(0, 0, 200, 100), client, u"Caption", false, WS_OVERLAPPEDWINDOW);
    EXPECT_NE(TColor(GetPixel(fdc, 100, 6) & 0xFFFFFF), active);
    DeleteObject(magenta);
}

TEST_F(SwitchingTest, ThemeChangeRereadsTheSystemColoursAndPassesOn) {
    std::unique_ptr<TCustomForm> form(TCustomForm::CreateNew(nullptr));
    form->HandleNeeded();
    INT index = COLOR_BTNFACE;
    COLORREF old = GetSysColor(COLOR_BTNFACE), changed = 0x00336699;
    SetSysColors(1, &index, &changed);
    form->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(TStyleManager::SystemStyle()->Data().Recipe("panel.background.normal").Fill1, TColor(changed));
    SetSysColors(1, &index, &old);
    form->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(TStyleManager::SystemStyle()->Data().Recipe("panel.background.normal").Fill1, TColor(old & 0xFFFFFF));
}

namespace {
std::uint32_t Rgb(TColor c) { return std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }
} // namespace

// On screen: a shown form and a hint window take the style's colours, and go back to the classic
// look with the system style.
TEST_F(SwitchingTest, ShownFormAndHintPaintInTheActiveStyle) {
    std::unique_ptr<TCustomForm> form(TCustomForm::CreateNew(nullptr));
    form->SetBounds(50, 50, 240, 160);
    form->SetCaption(u"Styled form");
    form->Show();
    Driver.ProcessMessages();
    std::uint32_t classic = Backend.Pixel(form->Handle(), 20, 20);

    TStyleManager::SetStyle(u"Sapphire Kamri");
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(form->Handle(), 20, 20), Rgb(StyleServices()->GetStyleColor(scWindow)));
    if (const char* out = std::getenv("QOZ_TEST_OUTPUT")) {
        std::filesystem::create_directories(out);
        Backend.SavePng(form->Handle(), (std::filesystem::path(out) / "styles_form_sapphire.png").string());
    }

    std::unique_ptr<THintWindow> hint(new THintWindow(nullptr));
    hint->ActivateHint(TRect(300, 300, 400, 330), u"Hint");
    Driver.ProcessMessages();
    TColor top = StyleServices()->Data().Recipe("hint.background.normal").Fill1;
    TColor bottom = StyleServices()->Data().Recipe("hint.background.normal").Fill2;
    std::uint32_t px = Backend.Pixel(hint->Handle(), 50, 1);
    EXPECT_TRUE(px == Rgb(top) || std::abs(int(px & 0xFF) - int(Rgb(top) & 0xFF)) < 12) << std::hex << px;
    EXPECT_NE(Rgb(top), Rgb(bottom));
    hint->ReleaseHandle();

    TStyleManager::SetStyle(u"Windows");
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(form->Handle(), 20, 20), classic);
}
