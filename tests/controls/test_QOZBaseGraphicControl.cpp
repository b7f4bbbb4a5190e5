// The graphic roots: mouse events, update counter without floor, bounds notices, theme mode,
// transparency and the image-list link.
#include "controls/QOZBaseGraphicControl.h"
#include "controls/QOZCustomControl.h"
#include "controls/QOZGraphicControl.h"
#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "controls_test_util.h"

#include "vcl/ImgList.h"

#include <vector>

using namespace ctltest;

namespace {

// Counts paints and image-list notices and records each bounds state, then defers to the base.
// Paint copies the container's background when CheckOptimized holds. Otherwise it fills with Fill
// only while opaque, so a transparent instance with nothing behind it paints nothing.
class TLogGraphic : public TQOZBaseGraphicControl {
    DECLARE_CLASS(TLogGraphic, TQOZBaseGraphicControl)
public:
    using TQOZBaseGraphicControl::TQOZBaseGraphicControl;
    int Paints = 0, IMLChanges = 0;
    TColor Fill = clLime;
    std::vector<TQOZBoundsChangeStates> Bounds;
    void GetIMLChange(TObject* Sender) override {
        ++IMLChanges;
        TQOZBaseGraphicControl::GetIMLChange(Sender);
    }

protected:
    void Paint() override {
        ++Paints;
        if (CheckOptimized()) {
            BackDrawArea(Canvas(), ClientRect(), TPoint(0, 0), 0);
        } else if (!Transparent()) {
            Canvas()->Brush()->SetColor(Fill);
            Canvas()->FillRect(ClientRect());
        }
    }
    void BoundsChange(TQOZBoundsChangeStates S) override {
        Bounds.push_back(S);
        TQOZBaseGraphicControl::BoundsChange(S);
    }
};
IMPLEMENT_CLASS(TLogGraphic)

// A windowed container whose background is a bitmap: left half red, right half blue.
class TGraphicHost : public TQOZCustomControl {
    DECLARE_CLASS(TGraphicHost, TQOZCustomControl)
public:
    explicit TGraphicHost(TComponent* AOwner) : TQOZCustomControl(AOwner) {
        Bmp.Canvas()->Brush()->SetColor(clRed);
        Bmp.Canvas()->FillRect(TRect(0, 0, 50, 60));
        Bmp.Canvas()->Brush()->SetColor(clBlue);
        Bmp.Canvas()->FillRect(TRect(50, 0, 100, 60));
    }
    TBitmap Bmp{100, 60};
    // Offering a background bitmap sends children of this host down the background-copy path. The
    // host's own Paint is yellow, so a probe tells a copied red or blue background apart from the
    // host's paint.
    bool BackBitmapCheck() override { return true; }
    TBitmap* BackBitmap() override { return &Bmp; }

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clYellow);
        Canvas()->FillRect(ClientRect());
    }
};
IMPLEMENT_CLASS(TGraphicHost)

struct GraphicControlTest : FormTest {};

} // namespace

// A bare graphic control starts 30 by 30, transparent and not opaque, with no theme mode and both
// indexes at 0. It answers the background interface and has no background children.
TEST_F(GraphicControlTest, ConstructionDefaults) {
    auto* g = new TLogGraphic(Form.get());
    EXPECT_EQ(g->Width(), 30);
    EXPECT_EQ(g->Height(), 30);
    EXPECT_TRUE(g->Transparent());
    EXPECT_FALSE(g->ControlStyle().Contains(csOpaque));
    EXPECT_TRUE(g->ControlStyle().Contains(csReplicatable));
    EXPECT_EQ(g->ThemeMode(), ttmNone);
    EXPECT_EQ(g->ImageIndex(), 0);
    EXPECT_EQ(g->ListIndex(), 0);
    IQOZBackground* b = nullptr;
    EXPECT_TRUE(QOZSupports<IQOZBackground>(g, IQOZBackground::IID, b));
    EXPECT_EQ(g->BackControlCount(), 0);
}

// Enter and exit reach the handlers while the control is enabled; after SetEnabled(false) the same
// two messages leave the log at two entries.
TEST_F(GraphicControlTest, MouseEventsFireOnlyForEnabledControls) {
    auto* g = Add<TLogGraphic>(Form.get(), 10, 10, 30, 30);
    std::vector<std::string> log;
    g->OnMouseEnter = TNotifyEvent([&](TObject*) { log.push_back("enter"); });
    g->OnMouseExit = TNotifyEvent([&](TObject*) { log.push_back("exit"); });
    g->Perform(CM_MOUSEENTER, 0, 0);
    g->Perform(CM_MOUSELEAVE, 0, 0);
    g->SetEnabled(false);
    g->Perform(CM_MOUSEENTER, 0, 0);
    g->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
}

// The counter's trace: a Begin/End pair from 0 repaints once. The unmatched End takes it to -1
// without a repaint. A pair from -1 goes to 0 and back to -1, again silently. The last Begin lifts
// it to 0, where IsUpdating is false and GetChange repaints.
TEST_F(GraphicControlTest, UpdateCounterHasNoFloor) {
    auto* g = Add<TLogGraphic>(Form.get(), 10, 10, 30, 30);
    g->SetTransparent(false); // opaque: paints at once, so paints count the repaints
    Pump();
    int paints = g->Paints;
    g->BeginUpdate();
    g->EndUpdate(true);
    EXPECT_EQ(g->Paints, paints + 1);
    g->EndUpdate(true); // unmatched: below zero, no repaint
    EXPECT_EQ(g->UpdateCount(), -1);
    g->BeginUpdate();
    g->EndUpdate(true);
    EXPECT_EQ(g->UpdateCount(), -1);
    EXPECT_EQ(g->Paints, paints + 1);
    g->BeginUpdate();
    EXPECT_FALSE(g->IsUpdating());
    g->GetChange(nullptr); // a counter at 0 does not hold repaints back
    EXPECT_EQ(g->Paints, paints + 2);
}

// A transparent control only invalidates on GetChange, so its paint appears after the queue is
// processed. An opaque one paints inside the call. A hidden one does not paint at all.
TEST_F(GraphicControlTest, OpaqueRepaintsAtOnceTransparentOnlyInvalidates) {
    auto* g = Add<TLogGraphic>(Form.get(), 10, 10, 30, 30);
    Pump();
    int paints = g->Paints;
    g->GetChange(nullptr);
    EXPECT_EQ(g->Paints, paints);
    Driver.ProcessMessages();
    EXPECT_EQ(g->Paints, paints + 1);
    g->SetTransparent(false); // the transparency notice repaints an opaque control at once
    EXPECT_EQ(g->Paints, paints + 2);
    EXPECT_EQ(At(g, 5, 5), Rgb(clLime));
    g->GetChange(nullptr);
    EXPECT_EQ(g->Paints, paints + 3);
    g->DisableTransMode();
    EXPECT_FALSE(g->Transparent());
    // The baseline is taken after hiding, so the final check shows GetChange produced no paint.
    g->SetVisible(false);
    paints = g->Paints;
    g->GetChange(nullptr);
    EXPECT_EQ(g->Paints, paints);
}

TEST_F(GraphicControlTest, BoundsChangeReportsWhatChanged) {
    auto* g = Add<TLogGraphic>(Form.get(), 10, 10, 30, 30);
    g->Bounds.clear();
    // Starting from (10,10) at 30 by 30: moving left to 20 changes position only, widening to 40
    // changes size only, repeating the same bounds calls nothing, and (0,0) at 10 by 10 changes
    // both.
    const struct {
        TRect R;
        TQOZBoundsChangeStates Expected;
        bool Called;
    } cases[] = {
        {TRect(20, 10, 50, 40), {bcPos}, true},
        {TRect(20, 10, 60, 40), {bcSize}, true},
        {TRect(20, 10, 60, 40), {}, false},
        {TRect(0, 0, 10, 10), {bcPos, bcSize}, true},
    };
    for (const auto& t : cases) {
        g->Bounds.clear();
        g->SetBounds(t.R.Left, t.R.Top, t.R.Width(), t.R.Height());
        ASSERT_EQ(g->Bounds.size(), t.Called ? 1u : 0u);
        if (t.Called) { EXPECT_TRUE(g->Bounds[0] == t.Expected); }
    }
    TQOZBoundsChangeStates seen;
    // The published event receives the same state set as the virtual, here position only for
    // SetLeft.
    g->OnBoundsChange = TQOZBoundsChangeEvent([&](TObject*, TQOZBoundsChangeStates s) { seen = s; });
    g->SetLeft(5);
    EXPECT_TRUE(seen == TQOZBoundsChangeStates{bcPos});
}

// A graphic control takes its effective mode from its container's stored mode. Yet it repaints on
// theme messages only when its own ThemeMode is themed.
TEST_F(GraphicControlTest, ThemeChangeRepaintsOnlyWhenTheOwnModeIsThemed) {
    Style(u"Carbon");
    auto* host = Add<TGraphicHost>(Form.get(), 10, 10, 100, 60);
    auto* g = Add<TLogGraphic>(host, 10, 10, 30, 30);
    EXPECT_EQ(g->UseThemeMode(), ttmPlatform); // the host's stored mode
    Pump();
    int paints = g->Paints;
    g->Perform(CM_QOZTHEMECHANGED, 0, 0);
    Driver.ProcessMessages();
    EXPECT_EQ(g->Paints, paints); // own mode ttmNone
    // Switching the own mode to ttmPlatform repaints once by itself, before any theme message.
    g->SetThemeMode(ttmPlatform);
    Driver.ProcessMessages();
    EXPECT_EQ(g->Paints, paints + 1);
    g->Perform(WM_THEMECHANGED, 0, 0);
    Driver.ProcessMessages();
    EXPECT_EQ(g->Paints, paints + 2);
    g->SetThemeMode(ttmNone);
    Driver.ProcessMessages();
    EXPECT_EQ(g->Paints, paints + 2);
    // SetCtlXP(true) maps onto ThemeMode ttmPlatform.
    g->SetCtlXP(true);
    EXPECT_EQ(g->ThemeMode(), ttmPlatform);

    host->SetThemeMode(ttmNone); // followed always: graphic controls cannot opt out
    EXPECT_EQ(g->UseThemeMode(), ttmNone);
    auto* onForm = Add<TLogGraphic>(Form.get(), 200, 10, 30, 30);
    onForm->SetThemeMode(ttmPlatform);
    // A control on the form keeps its own ttmPlatform against the application's global ttmNone
    // until SetThemeGlobalMode(true) makes it follow the global mode.
    QOZApplication->SetGlobalThemeMode(ttmNone);
    EXPECT_EQ(onForm->UseThemeMode(), ttmPlatform);
    onForm->SetThemeGlobalMode(true);
    EXPECT_EQ(onForm->UseThemeMode(), ttmNone);
}

// g sits at (30,10) in the host. Its pixel (5,5) comes from host x 35, in the red half, and
// (30,15) from host x 60, in the blue half. BackMapPoint adds the same offset, turning (1,2) into
// (31,12).
TEST_F(GraphicControlTest, TransparentControlCopiesItsContainersBackground) {
    auto* host = Add<TGraphicHost>(Form.get(), 10, 10, 100, 60);
    auto* g = Add<TLogGraphic>(host, 30, 10, 40, 20);
    Pump();
    EXPECT_TRUE(g->CheckOptimized());
    EXPECT_EQ(At(g, 5, 5), Rgb(clRed));    // host x 35
    EXPECT_EQ(At(g, 30, 15), Rgb(clBlue)); // host x 60
    // The host's own pixels keep its yellow Paint; the bitmap is not drawn onto the host itself.
    EXPECT_EQ(At(host, 5, 5), Rgb(clYellow));
    TPoint p = g->BackMapPoint(TPoint(1, 2));
    EXPECT_EQ(p, TPoint(31, 12));

    // Without a background behind it, a transparent control leaves the host's paint showing.
    auto* bare = Add<TLogGraphic>(Form.get(), 200, 10, 30, 30);
    // The form offers no background bitmap, so CheckOptimized is false and BackMapPoint returns
    // the point unchanged.
    Pump();
    EXPECT_FALSE(bare->CheckOptimized());
    EXPECT_EQ(bare->BackMapPoint(TPoint(1, 2)), TPoint(1, 2));
    TBitmap bmp(10, 10);
    EXPECT_TRUE(bare->BackDrawArea(bmp.Canvas(), TRect(0, 0, 10, 10), TPoint(0, 0), 0)); // true even so
}

// With no list, SetImageIndex stores its value without a notice. Linking a list sends one notice,
// and relinking the same list sends none.
TEST_F(GraphicControlTest, ImageListLinkAndIndexes) {
    auto* g = Add<TLogGraphic>(Form.get(), 10, 10, 30, 30);
    auto* list = new TImageList(Form.get());
    g->IMLChanges = 0;
    g->SetImageIndex(3); // no list: stored silently
    EXPECT_EQ(g->ImageIndex(), 3);
    EXPECT_EQ(g->IMLChanges, 0);
    g->SetImageList(list);
    EXPECT_EQ(g->IMLChanges, 1);
    g->SetImageList(list); // the same list again: nothing
    EXPECT_EQ(g->IMLChanges, 1);
    EXPECT_TRUE(g->IsImageListStored());
    EXPECT_TRUE(g->IMLEmpty());

    // Each row holds 0 for ImageIndex or 1 for ListIndex, the value set and the value read back.
    // ImageIndex stores -2 as -1, and ListIndex stores -1 as 0. A notice comes only when the
    // stored value changes, so from an ImageIndex of 3 the rows give 1, 0, 1, 0, 1 notices.
    const struct {
        int Index;
        Integer Value, Expected;
    } cases[] = {{0, -1, -1}, {0, -2, -1}, {0, 5, 5}, {1, -1, 0}, {1, 2, 2}};
    for (const auto& t : cases) {
        int before = g->IMLChanges;
        Integer old = t.Index == 0 ? g->ImageIndex() : g->ListIndex();
        if (t.Index == 0) g->SetImageIndex(t.Value);
        else g->SetListIndex(t.Value);
        Integer now = t.Index == 0 ? g->ImageIndex() : g->ListIndex();
        EXPECT_EQ(now, t.Expected) << t.Index << ":" << t.Value;
        EXPECT_EQ(g->IMLChanges, before + (now != old ? 1 : 0));
    }
    int before = g->IMLChanges;
    list->Clear(); // the list's own change reaches the control
    EXPECT_EQ(g->IMLChanges, before + 1);
    delete list; // removal clears the reference
    EXPECT_EQ(g->ImageList(), nullptr);
    EXPECT_FALSE(g->IsImageListStored());
}

namespace {

// Counts bevel-change messages as they pass through Dispatch, then hands each one on.
class TBevelled : public TQOZGraphicControl {
    DECLARE_CLASS(TBevelled, TQOZGraphicControl)
public:
    using TQOZGraphicControl::TQOZGraphicControl;
    int BevelNotices = 0;
    void Dispatch(TMessage& M) override {
        if (M.Msg == CM_QOZBEVELCHANGED) ++BevelNotices;
        TQOZGraphicControl::Dispatch(M);
    }
};
IMPLEMENT_CLASS(TBevelled)

} // namespace

// A raised outer bevel one pixel wide takes one pixel per side, so DblBevelExt is 2. The top-left
// pixel gets the light colour and the bottom-right (39,29) the shadow colour.
TEST_F(GraphicControlTest, BevelFramesATransparentInterior) {
    Style(u"Windows");
    auto* host = Add<TGraphicHost>(Form.get(), 10, 10, 100, 60);
    auto* g = Add<TBevelled>(host, 10, 10, 40, 30);
    EXPECT_EQ(g->BevelExt(), 0);
    // The bevel setting lives outside the control. SetBevel sends one bevel-change notice, and
    // later changes go through the control's own Bevel().
    TQOZBevel setting(nullptr);
    setting.SetBevelStyleOuter(QOZGraph::bvRaised);
    setting.SetLightColor(clRed);
    setting.SetShadowColor(clBlue);
    g->SetBevel(&setting);
    EXPECT_EQ(g->BevelNotices, 1);
    EXPECT_EQ(g->BevelExt(), 1);
    EXPECT_EQ(g->DblBevelExt(), 2);
    // The interior probe (20,15) lies at host x 30, which the host bitmap has red, yet yellow is
    // expected: the host's Paint, not a copied background.
    Pump();
    EXPECT_EQ(At(g, 0, 0), Rgb(clRed));
    EXPECT_EQ(At(g, 39, 29), Rgb(clBlue));
    EXPECT_EQ(At(g, 20, 15), Rgb(clYellow)); // the host shows through

    // A change of the owned bevel repaints through the change sink.
    g->Bevel()->SetLightColor(clLime);
    Pump();
    EXPECT_EQ(At(g, 0, 0), Rgb(clLime));
}

// Turning on grayscale in an opaque control's effect repaints at once. SetBackFX copies the other
// object's Invert into the control's own effect object and keeps its own pointer.
TEST_F(GraphicControlTest, EffectChangesRepaintThroughTheChangeSink) {
    auto* g = Add<TLogGraphic>(Form.get(), 10, 10, 30, 30);
    g->SetTransparent(false);
    Pump();
    int paints = g->Paints;
    g->BackFX()->SetGrayScale(true);
    EXPECT_EQ(g->Paints, paints + 1);
    TQOZBitmapEffectObject fx(nullptr);
    fx.SetInvert(true);
    g->SetBackFX(&fx);
    EXPECT_TRUE(g->BackFX()->Invert());
    EXPECT_NE(g->BackFX(), &fx);
}
