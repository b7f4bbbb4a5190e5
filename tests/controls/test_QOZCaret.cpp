// The caret settings object as the driver of its owner's system caret.
#include "controls/QOZCaret.h"
#include "controls/QOZCustomControl.h"
#include "controls_test_util.h"

#include "vcl/ImgList.h"

using namespace ctltest;

namespace {

// Fixes the system blink time at 530 and records what the backend then reports, so rates compare
// against a known value. The owner gets its window up front, since a caret is built on it.
struct CaretTest : FormTest {
    TQOZCustomControl* Owner = nullptr;
    UINT SystemBlink = 0;
    void SetUp() override {
        FormTest::SetUp();
        SetCaretBlinkTime(530);
        SystemBlink = GetCaretBlinkTime();
        Owner = Add<TQOZCustomControl>(Form.get(), 10, 10, 100, 40);
        Owner->SetTabStop(true);
        Owner->HandleNeeded();
    }
    // The system caret is destroyed before the form, so no caret carries into the next test.
    void TearDown() override {
        ::DestroyCaret();
        FormTest::TearDown();
    }
};

} // namespace

// Enable builds the caret on the owner's window, shows it and installs the caret's blink rate.
// Disable hides it and restores the system rate. A later Enable reuses the built caret, so the new
// width waits for BuildCaret.
TEST_F(CaretTest, EnableBuildsOnceShowsAndSwitchesTheBlinkRate) {
    TQOZCaret caret(Owner);
    EXPECT_EQ(caret.BlinkRate(), SystemBlink);
    caret.SetBlinkRate(200);
    caret.SetStyle(csBlock);
    caret.Enable();
    EXPECT_TRUE(caret.Created());
    EXPECT_TRUE(caret.Enabled());
    EXPECT_EQ(GetCaretBlinkTime(), 200u);
    TCaretState s = GetCaretState();
    EXPECT_EQ(s.Owner, Owner->Handle());
    EXPECT_EQ(s.HideCount, 0);
    EXPECT_EQ(s.Rect.Width(), 2);
    EXPECT_EQ(s.Rect.Height(), 10);

    caret.SetWidth(6); // takes effect at the next build only
    EXPECT_EQ(GetCaretState().Rect.Width(), 2);
    caret.Disable();
    EXPECT_FALSE(caret.Enabled());
    EXPECT_EQ(GetCaretBlinkTime(), SystemBlink);
    EXPECT_GT(GetCaretState().HideCount, 0);
    caret.Enable(); // already created: shown again without a rebuild
    EXPECT_EQ(GetCaretState().Rect.Width(), 2);
    EXPECT_EQ(GetCaretState().HideCount, 0);
    caret.BuildCaret();
    EXPECT_EQ(GetCaretState().Rect.Width(), 6);
}

// With CanEnable false, Enable builds nothing and leaves both the blink rate and the caret's owner
// untouched.
TEST_F(CaretTest, CanEnableFalseAndDesignTimeKeepTheCaretAway) {
    TQOZCaret caret(Owner);
    caret.SetBlinkRate(100);
    caret.SetCanEnable(false);
    caret.Enable();
    EXPECT_FALSE(caret.Enabled());
    EXPECT_FALSE(caret.Created());
    EXPECT_EQ(GetCaretBlinkTime(), SystemBlink);
    EXPECT_NE(GetCaretState().Owner, Owner->Handle());
    // A caret with no owner accepts Enable, BuildCaret and DestroyCaret and stays disabled.
    TQOZCaret orphan(nullptr);
    orphan.Enable();
    orphan.BuildCaret();
    orphan.DestroyCaret();
    EXPECT_FALSE(orphan.Enabled());
}

TEST_F(CaretTest, ShapesByStyle) {
    // Width 5 and height 9 are set in every row. csDefault is 1 wide and font-height tall; the
    // block styles use the full 5 by 9; under and over keep the width with a height of 1.
    const struct {
        TQOZCaretStyles Style;
        Word FontHeight;
        int W, H;
    } cases[] = {
        {csDefault, 0, 1, 1}, // height 0 asks for the system's border height
        {csDefault, 13, 1, 13}, {csBlock, 0, 5, 9},
        {csUnder, 0, 5, 1},   {csOver, 0, 5, 1},     {csUnderBlock, 0, 5, 9},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(int(t.Style));
        TQOZCaret caret(Owner);
        caret.SetStyle(t.Style);
        caret.SetFontHeight(t.FontHeight);
        caret.SetWidth(5);
        caret.SetHeight(9);
        caret.BuildCaret();
        TCaretState s = GetCaretState();
        EXPECT_EQ(s.Owner, Owner->Handle());
        EXPECT_EQ(s.Rect.Width(), t.W);
        EXPECT_EQ(s.Rect.Height(), t.H);
        EXPECT_FALSE(s.Bitmap);
    }
}

TEST_F(CaretTest, BitmapCaretsKeepThePicture) {
    TBitmap pic(4, 4);
    pic.Canvas()->Brush()->SetColor(clRed);
    pic.Canvas()->FillRect(TRect(0, 0, 4, 4));
    pic.Canvas()->SetPixels(0, 0, clBlue);
    const struct {
        TQOZCaretBitmap Mode;
        int W, H;
    } cases[] = {{cbBmpSize, 4, 4}, {cbStretch, 2, 10}, {cbTile, 2, 10}};
    for (const auto& t : cases) {
        SCOPED_TRACE(int(t.Mode));
        TQOZCaret caret(Owner);
        caret.SetStyle(csBitmap);
        caret.SetBitmap(&pic);
        caret.SetCaretBmpMode(t.Mode);
        caret.BuildCaret();
        TCaretState s = GetCaretState();
        EXPECT_TRUE(s.Bitmap);
        EXPECT_EQ(s.Rect.Width(), t.W);
        EXPECT_EQ(s.Rect.Height(), t.H);
        EXPECT_EQ(caret.Bitmap()->Width(), 4);
        EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(0, 0), clBlue);
        EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(3, 3), clRed);
        if (t.Mode != cbBmpSize) {
            ASSERT_NE(caret.BuiltBitmap(), nullptr);
            EXPECT_EQ(caret.BuiltBitmap()->Width(), 2);
            EXPECT_EQ(caret.BuiltBitmap()->Canvas()->Pixels(1, 9), clRed);
        }
    }
}

// Before the owner has focus, SetCaretPos leaves the caret at 0. After focusing and rebuilding,
// the caret moves to (7,8).
TEST_F(CaretTest, PositionMovesOnlyWithFocus) {
    TQOZCaret caret(Owner);
    caret.SetStyle(csBlock);
    caret.Enable();
    caret.SetCaretPos(7, 8);
    EXPECT_EQ(GetCaretState().Rect.Left, 0);
    Owner->SetFocus();
    Driver.ProcessMessages();
    caret.BuildCaret();
    caret.SetCaretPos(7, 8);
    EXPECT_EQ(GetCaretState().Rect.Left, 7);
    EXPECT_EQ(GetCaretState().Rect.Top, 8);

    // Indexes 0 and 1 are stored; index 2 is not stored and reads back 0.
    caret.SetPos(0, 11);
    caret.SetPos(1, 22);
    caret.SetPos(2, 33);
    EXPECT_EQ(caret.GetPos(0), 11); // index 0 is y
    EXPECT_EQ(caret.GetPos(1), 22);
    EXPECT_EQ(caret.GetPos(2), 0);
}

// Assign copies the blink rate, width, height and style. The target's bitmap mode, image index and
// bitmap stay at their defaults.
TEST_F(CaretTest, AssignCopiesBlinkSizeAndStyleOnly) {
    TQOZCaret a(Owner), b(Owner);
    TBitmap pic(3, 3);
    a.SetBlinkRate(123);
    a.SetWidth(7);
    a.SetHeight(8);
    a.SetStyle(csBitmap);
    a.SetCaretBmpMode(cbTile);
    a.SetImageIndex(4);
    a.SetBitmap(&pic);
    b.Assign(&a);
    EXPECT_EQ(b.BlinkRate(), 123);
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Height(), 8);
    EXPECT_EQ(b.Style(), csBitmap);
    EXPECT_EQ(b.CaretBmpMode(), cbBmpSize);
    EXPECT_EQ(b.ImageIndex(), 0);
    EXPECT_EQ(b.Bitmap()->Width(), 0);
    // Assigning from itself or from null leaves the settings as they were.
    b.Assign(&b);
    b.Assign(nullptr);
    EXPECT_EQ(b.Width(), 7);
}

// Destroying an enabled caret restores the system blink rate and releases the owner's caret.
TEST_F(CaretTest, DestroyingRestoresTheBlinkRate) {
    {
        TQOZCaret caret(Owner);
        caret.SetBlinkRate(90);
        caret.Enable();
        EXPECT_EQ(GetCaretBlinkTime(), 90u);
    }
    EXPECT_EQ(GetCaretBlinkTime(), SystemBlink);
    EXPECT_NE(GetCaretState().Owner, Owner->Handle());
}
