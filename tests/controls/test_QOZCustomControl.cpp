// The windowed root: update counter, theme mode resolution, opacity, erase and fill.
#include "controls/QOZCustomControl.h"
#include "controls_test_util.h"
#include "graphics/QOZBitmapEffect.h"

#include "vcl/ExtCtrls.h"

using namespace ctltest;

namespace {

// Counts change notices, theme re-evaluations, window creations and paints, each before deferring
// to the base.
class TLogControl : public TQOZCustomControl {
    DECLARE_CLASS(TLogControl, TQOZCustomControl)
public:
    using TQOZCustomControl::TQOZCustomControl;
    int Changes = 0, ThemeChanges = 0, Creates = 0, Paints = 0;
    void GetChange(TObject* Sender) override {
        ++Changes;
        TQOZCustomControl::GetChange(Sender);
    }
    using TQOZCustomControl::CheckOpaqueState;

protected:
    void DoThemeChanged() override {
        ++ThemeChanges;
        TQOZCustomControl::DoThemeChanged();
    }
    void CreateWnd() override {
        ++Creates;
        TQOZCustomControl::CreateWnd();
    }
    void Paint() override {
        ++Paints;
        TQOZCustomControl::Paint();
    }
};
IMPLEMENT_CLASS(TLogControl)

// A container whose background is a bitmap: left half red, right half blue.
class TBackHost : public TQOZCustomControl {
    DECLARE_CLASS(TBackHost, TQOZCustomControl)
public:
    explicit TBackHost(TComponent* AOwner) : TQOZCustomControl(AOwner) {
        Bmp.Canvas()->Brush()->SetColor(clRed);
        Bmp.Canvas()->FillRect(TRect(0, 0, 50, 60));
        Bmp.Canvas()->Brush()->SetColor(clBlue);
        Bmp.Canvas()->FillRect(TRect(50, 0, 100, 60));
    }
    TBitmap Bmp{100, 60};
    // Gives drives both BackBitmapCheck and BackBitmap, so clearing it withdraws the background
    // entirely.
    bool Gives = true;
    bool BackBitmapCheck() override { return Gives; }
    TBitmap* BackBitmap() override { return Gives ? &Bmp : nullptr; }

protected:
    // Painting the bitmap itself makes the host's own pixels match the background its children
    // copy.
    void Paint() override { FCanvas->Draw(0, 0, &Bmp); }
};
IMPLEMENT_CLASS(TBackHost)

// A transparent child that copies its container's background as the panels do.
class TBackChild : public TQOZCustomControl {
    DECLARE_CLASS(TBackChild, TQOZCustomControl)
public:
    using TQOZCustomControl::TQOZCustomControl;
    // Returns false when the container offers no bitmap, and the control then paints like an
    // opaque one. Otherwise Src is mapped into container coordinates and a Dest-sized block is
    // copied from there. For a child at (30,10), pixel (5,5) comes from host (35,15).
    bool BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& Src, Word) override {
        TBitmap* bmp = QOZBackBitmap(this);
        if (!bmp) return false;
        TPoint at;
        QOZBackMapPoint(this, Src, at);
        Canvas->CopyRect(Dest, bmp->Canvas(), TRect(at.X, at.Y, at.X + Dest.Width(), at.Y + Dest.Height()));
        return true;
    }
};
IMPLEMENT_CLASS(TBackChild)

struct CustomControlTest : FormTest {};

} // namespace

// A windowed control starts 100 by 40 in button-face colour, without a tab stop, with a platform
// theme mode taken from its parent, and not transparent. Its background interface is the control
// itself.
TEST_F(CustomControlTest, ConstructionDefaults) {
    auto* c = new TLogControl(Form.get());
    EXPECT_EQ(c->Width(), 100);
    EXPECT_EQ(c->Height(), 40);
    EXPECT_EQ(c->Color(), clBtnFace);
    EXPECT_FALSE(c->TabStop());
    EXPECT_EQ(c->ThemeMode(), ttmPlatform);
    EXPECT_TRUE(c->ParentThemeMode());
    EXPECT_FALSE(c->Transparent());
    EXPECT_TRUE(c->ParentBackground());
    EXPECT_TRUE(c->IsNotOpaque()); // not evaluated until something asks
    EXPECT_EQ(c->Changes, 0);      // the constructor's update closes without a repaint
    EXPECT_FALSE(c->IsUpdating());
    IQOZBackground* b = nullptr;
    EXPECT_TRUE(QOZSupports<IQOZBackground>(c, IQOZBackground::IID, b));
    EXPECT_EQ(b, static_cast<IQOZBackground*>(c));
}

// The counter floors at 0, and an unmatched End still repaints. After two Begins, one End leaves
// it updating with no repaint. EndUpdate(false) closes without a repaint, and a closing
// EndUpdate(true) repaints.
TEST_F(CustomControlTest, UpdateCounterNeverFallsBelowZero) {
    auto* c = Add<TLogControl>(Form.get(), 10, 10, 50, 20);
    c->EndUpdate(true); // unmatched: stays 0 and still repaints
    EXPECT_EQ(c->UpdateCount(), 0);
    EXPECT_EQ(c->Changes, 1);
    c->BeginUpdate();
    c->BeginUpdate();
    c->EndUpdate(true);
    EXPECT_TRUE(c->IsUpdating());
    EXPECT_EQ(c->Changes, 1);
    c->EndUpdate(false);
    EXPECT_EQ(c->Changes, 1);
    c->BeginUpdate();
    c->EndUpdate(true);
    EXPECT_EQ(c->Changes, 2);
    EXPECT_EQ(c->UpdateCount(), 0);
}

// The columns are the parent kind, the parent's stored mode, the child's ParentThemeMode and
// ThemeGlobalMode, the application's global mode, the child's own mode, and the mode that should
// win. From the rows: with ParentThemeMode set, a custom-control parent's mode wins, even over the
// global mode. Otherwise the global mode wins if chosen, else the own mode. A panel has no such
// mode, so the child falls through to global or own.
TEST_F(CustomControlTest, EffectiveThemeModeUnderSystemAndCustomStyle) {
    enum Parent { qoz, plain };
    const struct {
        Parent Kind;
        TQOZThemeMode ParentMode;
        bool ParentThemeMode, GlobalMode;
        TQOZThemeMode AppMode, Own, Requested;
    } cases[] = {
        {qoz, ttmNone, true, false, ttmPlatform, ttmPlatform, ttmNone},     // the parent's stored mode
        {qoz, ttmPlatform, true, false, ttmPlatform, ttmNone, ttmPlatform},
        {qoz, ttmNone, true, true, ttmPlatform, ttmPlatform, ttmNone},      // parent wins over global
        {qoz, ttmPlatform, false, true, ttmNone, ttmPlatform, ttmNone},     // global
        {qoz, ttmNone, false, false, ttmNone, ttmPlatform, ttmPlatform},    // own
        {plain, ttmNone, true, true, ttmNone, ttmPlatform, ttmNone},        // no published mode: global
        {plain, ttmNone, true, false, ttmNone, ttmPlatform, ttmPlatform},   // ... or own
    };
    auto* qozParent = Add<TLogControl>(Form.get(), 0, 0, 150, 100);
    auto* plainParent = Add<TPanel>(Form.get(), 160, 0, 150, 100);
    for (const char16_t* style : {u"Windows", u"Carbon"}) {
        Style(style);
        int i = 0;
        for (const auto& t : cases) {
            SCOPED_TRACE(UTF8Encode(style) + " case " + std::to_string(i++));
            qozParent->SetThemeMode(t.ParentMode);
            QOZApplication->SetGlobalThemeMode(t.AppMode);
            // A fresh child is made after the parent and application modes are set and is deleted
            // at the end of its row, so nothing carries between rows.
            auto* c = Add<TLogControl>(t.Kind == qoz ? static_cast<TWinControl*>(qozParent) : plainParent, 5, 5, 20, 20);
            c->SetParentThemeMode(t.ParentThemeMode);
            c->SetThemeGlobalMode(t.GlobalMode);
            c->SetThemeMode(t.Own);
            // The winning mode is passed through the active style's UseTheme, so the same rows
            // hold under both styles.
            TQOZThemeMode expected = QOZThemeServices()->UseTheme(t.Requested);
            EXPECT_EQ(c->UseThemeMode(), expected);
            EXPECT_EQ(c->IsThemed(), expected != ttmNone);
            delete c;
        }
    }
    // Under the system style nothing is themed; under a custom style the platform road is.
    EXPECT_EQ(QOZThemeServices()->UseTheme(ttmPlatform), ttmPlatform);
}

// Each re-evaluation of outer also reaches inner and leaf. While the global mode rules,
// SetThemeMode stores the value without re-evaluating.
TEST_F(CustomControlTest, ThemeSettersAndTheThemeMessageDescend) {
    auto* outer = Add<TLogControl>(Form.get(), 0, 0, 200, 100);
    auto* inner = Add<TLogControl>(outer, 10, 10, 100, 50);
    auto* leaf = Add<TLogControl>(inner, 5, 5, 20, 20);
    outer->SetThemeGlobalMode(true);
    EXPECT_EQ(outer->ThemeChanges, 1);
    outer->SetThemeMode(ttmNone); // stored without a re-evaluation while the global mode rules
    EXPECT_EQ(outer->ThemeMode(), ttmNone);
    EXPECT_EQ(outer->ThemeChanges, 1);
    outer->SetThemeGlobalMode(false);
    EXPECT_EQ(outer->ThemeChanges, 2);
    EXPECT_EQ(inner->ThemeChanges, 2); // each re-evaluation is passed down
    EXPECT_EQ(leaf->ThemeChanges, 2);
    outer->SetThemeMode(ttmPlatform);
    EXPECT_EQ(leaf->ThemeChanges, 3);
    outer->SetCtlXP(true); // already ttmPlatform: nothing to do
    EXPECT_EQ(outer->ThemeChanges, 3);
    // SetCtlXP(false) sets the mode to ttmNone and reads back false.
    outer->SetCtlXP(false);
    EXPECT_EQ(outer->ThemeMode(), ttmNone);
    EXPECT_FALSE(outer->CtlXP());

    const int outerBefore = outer->ThemeChanges, innerBefore = inner->ThemeChanges, leafBefore = leaf->ThemeChanges;
    // The theme message travels down from where it is sent: inner and leaf re-evaluate, outer does
    // not.
    inner->Perform(CM_QOZTHEMECHANGED, 0, 0);
    EXPECT_EQ(outer->ThemeChanges, outerBefore);
    EXPECT_EQ(inner->ThemeChanges, innerBefore + 1);
    EXPECT_EQ(leaf->ThemeChanges, leafBefore + 1);
    outer->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(leaf->ThemeChanges, leafBefore + 2);
}

// Under the system style, once the control is opaque, each real change of Transparent recreates
// the window once; a repeated value does nothing.
TEST_F(CustomControlTest, TransparencyFlipsOpacityAndRecreatesOnce) {
    Style(u"Windows");
    auto* c = Add<TLogControl>(Form.get(), 10, 10, 50, 20);
    c->HandleNeeded();
    c->SetParentBackground(false); // unthemed and no parent background: opaque now
    EXPECT_FALSE(c->IsNotOpaque());
    c->Creates = 0;
    c->SetTransparent(true);
    EXPECT_TRUE(c->IsNotOpaque());
    EXPECT_EQ(c->Creates, 1);
    c->SetTransparent(true);
    EXPECT_EQ(c->Creates, 1);
    c->SetTransparent(false);
    EXPECT_EQ(c->Creates, 2);

    // Inside an update the parent-background switch leaves the window alone.
    c->BeginUpdate();
    c->SetParentBackground(true);
    c->EndUpdate(false);
    EXPECT_EQ(c->Creates, 2);

    // Themed with the parent's background the control is non-opaque already.
    Style(u"Carbon");
    // Under a custom style with the parent's background, the new control is already non-opaque, so
    // Transparent is stored without a recreation.
    auto* t = Add<TLogControl>(Form.get(), 10, 40, 50, 20);
    t->HandleNeeded();
    t->Perform(CM_QOZTHEMECHANGED, 0, 0);
    EXPECT_TRUE(t->IsNotOpaque());
    t->Creates = 0;
    t->SetTransparent(true);
    EXPECT_TRUE(t->Transparent());
    EXPECT_EQ(t->Creates, 0);

    // A hidden control is not recreated.
    c->SetVisible(false);
    c->SetParentBackground(false);
    c->Creates = 0;
    c->SetTransparent(true);
    EXPECT_EQ(c->Creates, 0);
}

TEST_F(CustomControlTest, StyleChangedMessageIsIgnored) {
    // Under a custom style the style engine redraws the frame itself before the control sees
    // the message; the control adds nothing of its own in either case.
    for (const char16_t* style : {u"Windows", u"Carbon"}) {
        SCOPED_TRACE(UTF8Encode(style));
        Style(style);
        auto* c = Add<TLogControl>(Form.get(), 10, 10, 50, 20);
        Pump();
        c->Creates = c->Paints = c->ThemeChanges = 0;
        // Opacity is compared before and after the message, so the message must not flip it.
        const bool opaque = !c->IsNotOpaque();
        c->Perform(CM_STYLECHANGED, 0, 0);
        Driver.ProcessMessages();
        EXPECT_EQ(c->Creates, 0);
        EXPECT_EQ(c->ThemeChanges, 0);
        EXPECT_EQ(!c->IsNotOpaque(), opaque);
        // The paint count is compared under the system style alone.
        if (!TStyleManager::IsCustomStyleActive()) { EXPECT_EQ(c->Paints, 0); }
        delete c;
    }
}

// The child starts opaque in lime, then copies the host's red and blue halves once transparent.
// When the host stops offering its bitmap, BackDrawArea returns false and the lime fill returns.
TEST_F(CustomControlTest, TransparentChildPaintsItsContainersBackground) {
    Style(u"Windows");
    auto* host = Add<TBackHost>(Form.get(), 10, 10, 100, 60);
    auto* c = Add<TBackChild>(host, 30, 10, 40, 20);
    c->SetColor(clLime);
    Pump();
    EXPECT_EQ(At(c, 5, 5), Rgb(clLime)); // opaque: its own colour
    c->SetTransparent(true); // non-opaque already: only stored
    c->Invalidate();
    Pump();
    EXPECT_EQ(At(c, 5, 5), Rgb(clRed));   // host x 35
    EXPECT_EQ(At(c, 30, 15), Rgb(clBlue)); // host x 60
    host->Gives = false; // nothing behind: paints like an opaque control
    c->Invalidate();
    Pump();
    EXPECT_EQ(At(c, 5, 5), Rgb(clLime));
    EXPECT_EQ(At(c, 30, 15), Rgb(clLime));
}

// The parent is unthemed and yellow; the child keeps its own ttmPlatform and is lime. Under the
// system style the child resolves to unthemed and fills lime. Under Carbon it is themed and shows
// the parent's yellow.
TEST_F(CustomControlTest, ThemedControlShowsItsParentsBackgroundOnlyUnderACustomStyle) {
    const struct {
        const char16_t* Style;
        TColor Expected;
    } cases[] = {{u"Windows", clLime}, {u"Carbon", clYellow}};
    for (const auto& t : cases) {
        SCOPED_TRACE(UTF8Encode(t.Style));
        Style(t.Style);
        auto* parent = Add<TLogControl>(Form.get(), 10, 10, 120, 80);
        parent->SetThemeMode(ttmNone);
        parent->SetColor(clYellow);
        auto* c = Add<TLogControl>(parent, 20, 20, 40, 30);
        c->SetParentThemeMode(false);
        c->SetColor(clLime);
        // The theme message makes the child re-evaluate now that ParentThemeMode is off.
        c->Perform(CM_QOZTHEMECHANGED, 0, 0);
        Pump();
        EXPECT_EQ(At(c, 10, 10), Rgb(t.Expected));
        EXPECT_EQ(At(parent, 5, 5), Rgb(clYellow));
        delete parent;
    }
}

// The effect object belongs to the control: changing it sends one change notice. SetBackFXObject
// copies the other object's flip setting into it rather than taking the pointer.
TEST_F(CustomControlTest, BackFXIsOwnedAndItsChangesInvalidate) {
    auto* c = Add<TLogControl>(Form.get(), 10, 10, 50, 20);
    ASSERT_NE(c->BackFX(), nullptr);
    EXPECT_EQ(c->GetBackFX(), c->BackFX());
    c->Changes = 0;
    c->BackFX()->SetGrayScale(true);
    EXPECT_EQ(c->Changes, 1);
    TQOZBitmapEffectObject fx(nullptr);
    fx.SetFlipVertical(true);
    c->SetBackFXObject(&fx);
    EXPECT_TRUE(c->BackFX()->FlipVertical());
    EXPECT_NE(c->BackFX(), &fx);
    // The pass setting reads back through BackFXPass.
    c->SetPassBackFX(true);
    EXPECT_TRUE(c->BackFXPass());
}
