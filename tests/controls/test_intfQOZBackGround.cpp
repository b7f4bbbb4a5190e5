// The background chain's free routines, the sizing hit test and the dock error.
#include "controls/QOZBase.h"
#include "controls/QOZCustomControl.h"
#include "controls/intfQOZBackGround.h"
#include "controls/intfQOZControlPosSize.h"
#include "controls_test_util.h"

#include "vcl/ExtCtrls.h"

using namespace ctltest;

namespace {

// A non-visual component that gives the form's controls their background, as a form fill does.
class TFormBack : public TComponent, public IQOZBackground {
    DECLARE_CLASS(TFormBack, TComponent)
public:
    using TComponent::TComponent;
    // Bmp is what BackBitmap hands out, and Check is what BackBitmapCheck answers; the test flips
    // Check to switch the background off.
    TBitmap Bmp{8, 8};
    bool Check = true;

    // No interface is given out, and the counts return -1 and change nothing, so the form's
    // ownership alone decides when this component is freed.
    HRESULT QueryInterface(const TGUID&, void** Obj) override {
        if (Obj) *Obj = nullptr;
        return E_NOINTERFACE;
    }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    TBitmap* BackBitmap() override { return &Bmp; }
    bool BackBitmapCheck() override { return Check; }
    bool BackDrawArea(TCanvas*, const TRect&, const TPoint&, Word) override { return false; }
    bool isTransparentSet() override { return false; }
    // Returns the point as it is, so any offset a caller sees comes from the control's own
    // position.
    TPoint BackMapPoint(const TPoint& P) override { return P; }
    HPALETTE BackBitmapPalette() override { return nullptr; }
    void BackUpdate() override {}
    TControl* BackControl(Integer) override { return nullptr; }
    Integer BackControlCount() override { return 0; }
};
IMPLEMENT_CLASS(TFormBack)

// A container whose background is a bitmap of its own.
class THost : public TQOZCustomControl {
    DECLARE_CLASS(THost, TQOZCustomControl)
public:
    using TQOZCustomControl::TQOZCustomControl;
    // The host's BackMapPoint adds 1000 and 2000, so a result shows both the child's offset and
    // the host's own mapping.
    TBitmap Bmp{8, 8};
    bool BackBitmapCheck() override { return true; }
    TBitmap* BackBitmap() override { return &Bmp; }
    TPoint BackMapPoint(const TPoint& P) override { return TPoint(P.X + 1000, P.Y + 2000); }
};
IMPLEMENT_CLASS(THost)

class TCounting : public TQOZCustomControl {
    DECLARE_CLASS(TCounting, TQOZCustomControl)
public:
    using TQOZCustomControl::TQOZCustomControl;
    // Counts each BackUpdate before running the base version, so the fan-out can be measured per
    // control.
    int Updates = 0;
    void BackUpdate() override {
        ++Updates;
        TQOZCustomControl::BackUpdate();
    }
};
IMPLEMENT_CLASS(TCounting)

struct BackgroundTest : FormTest {};

} // namespace

// Without a background component, the check is false whether or not the control is transparent.
// Once a TFormBack is on the form, it decides for the control, and mapping adds the control's
// position 30,40.
TEST_F(BackgroundTest, FormBackgroundComponentDecidesForControlsOnTheForm) {
    auto* c = Add<TCounting>(Form.get(), 30, 40, 50, 20);
    TPoint p;
    EXPECT_FALSE(QOZBackBitmapCheck(c)); // transparent or not, no component: nothing behind
    c->SetTransparent(true);
    EXPECT_FALSE(QOZBackBitmapCheck(c));
    EXPECT_EQ(QOZBackBitmap(c), nullptr);
    QOZBackMapPoint(c, TPoint(3, 4), p);
    EXPECT_EQ(p, TPoint(3, 4));

    // Added before the background component, so the search must pass over a control to reach the
    // component.
    new TPanel(Form.get()); // controls are skipped in the search
    auto* back = new TFormBack(Form.get());
    c->SetTransparent(false);
    IQOZBackground* found = nullptr;
    ASSERT_TRUE(QOZCheckForFormBackgroundComponent(Form.get(), found));
    EXPECT_EQ(found, static_cast<IQOZBackground*>(back));
    EXPECT_TRUE(QOZBackBitmapCheck(c)); // the control's own setting is not asked on a form
    EXPECT_EQ(QOZBackBitmap(c), &back->Bmp);
    EXPECT_EQ(c->BackBitmap(), &back->Bmp);
    QOZBackMapPoint(c, TPoint(3, 4), p);
    // 3+30 and 4+40: the control's position in the form, with the component's mapping returning
    // the point unchanged.
    EXPECT_EQ(p, TPoint(33, 44));
    // With the component's check off, the free routine and the control's own BackBitmap both give
    // nothing.
    back->Check = false;
    EXPECT_FALSE(QOZBackBitmapCheck(c));
    EXPECT_EQ(c->BackBitmap(), nullptr);
    EXPECT_FALSE(QOZCheckForFormBackgroundComponent(nullptr, found));
}

// Inside a THost, the chain is used only once the child is transparent. Mapping 1,2 adds the
// child's position 30,10 to give 31,12, and the host then adds 1000,2000 to give 1031,2012.
TEST_F(BackgroundTest, ContainerChainNeedsTransparencyAndComposesOffsets) {
    auto* host = Add<THost>(Form.get(), 10, 10, 200, 100);
    auto* c = Add<TCounting>(host, 30, 10, 50, 20);
    EXPECT_FALSE(QOZBackBitmapCheck(c));
    c->SetTransparent(true);
    EXPECT_TRUE(QOZBackBitmapCheck(c));
    EXPECT_TRUE(c->CheckOptimized());
    EXPECT_EQ(QOZBackBitmap(c), &host->Bmp);
    TPoint p;
    QOZBackMapPoint(c, TPoint(1, 2), p);
    EXPECT_EQ(p, TPoint(1031, 2012)); // the host maps the control's position into its bitmap

    // A parent without the interface gives nothing.
    auto* panel = Add<TPanel>(Form.get(), 220, 10, 100, 100);
    // A transparent child of a plain TPanel gets no bitmap or palette, and its point is left
    // unchanged.
    auto* d = Add<TCounting>(panel, 5, 5, 20, 20);
    d->SetTransparent(true);
    EXPECT_FALSE(QOZBackBitmapCheck(d));
    EXPECT_EQ(QOZBackBitmap(d), nullptr);
    EXPECT_EQ(QOZBackBitmapPalette(d), nullptr);
    QOZBackMapPoint(d, TPoint(7, 8), p);
    EXPECT_EQ(p, TPoint(7, 8));
    EXPECT_FALSE(QOZBackBitmapCheck(nullptr));
}

// Updating from the host reaches each counting child once but not the host itself, and b passes
// the update to grand. Sending from a to the host skips a, so b goes to 2 and grand to 2. With a
// panel that lacks the interface, b's own children are walked, so grand reaches 3.
TEST_F(BackgroundTest, BackUpdateReachesEachCapableChildOnceButNotTheSender) {
    auto* host = Add<TCounting>(Form.get(), 10, 10, 200, 100);
    auto* a = Add<TCounting>(host, 0, 0, 20, 20);
    auto* b = Add<TCounting>(host, 30, 0, 20, 20);
    auto* grand = Add<TCounting>(b, 0, 0, 10, 10);
    Add<TPanel>(host, 60, 0, 20, 20);
    QOZBackUpdate(host);
    EXPECT_EQ(host->Updates, 0);
    EXPECT_EQ(a->Updates, 1);
    EXPECT_EQ(b->Updates, 1);
    EXPECT_EQ(grand->Updates, 1); // b passes it on after repainting itself
    QOZBackUpdate(a, host);
    EXPECT_EQ(a->Updates, 1);
    EXPECT_EQ(b->Updates, 2);
    // A container without the interface: the sender's children are walked instead.
    auto* panel = Add<TPanel>(Form.get(), 220, 10, 100, 100);
    QOZBackUpdate(b, panel);
    EXPECT_EQ(grand->Updates, 3);
    QOZBackUpdate(nullptr, panel); // neither side supports it: nothing happens
}

// With a band of 4 in a 100x50 rectangle, x 2 and 97 fall in the band while x 4 and 96 do not, and
// the same holds for y against 46. A point outside, -5,-5, still answers HTTOPLEFT, and a band of
// 0 answers HTNOWHERE.
TEST(ControlPosSize, SizingHitTestBands) {
    const TRect r(0, 0, 100, 50);
    const struct {
        TPoint P;
        LRESULT Code;
    } cases[] = {
        {{2, 2}, HTTOPLEFT},  {{97, 2}, HTTOPRIGHT},  {{50, 2}, HTTOP},       {{2, 48}, HTBOTTOMLEFT},
        {{97, 48}, HTBOTTOMRIGHT}, {{50, 48}, HTBOTTOM}, {{2, 25}, HTLEFT},   {{97, 25}, HTRIGHT},
        {{50, 25}, HTNOWHERE}, {{4, 4}, HTNOWHERE},   {{96, 46}, HTNOWHERE}, {{-5, -5}, HTTOPLEFT},
    };
    for (const auto& c : cases) EXPECT_EQ(QOZControlSizingHitTest(nullptr, c.P, r, 4), c.Code) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(QOZControlSizingHitTest(nullptr, TPoint(0, 0), r, 0), HTNOWHERE);
}

// The message names the dock component first and the target second, joined by carriage returns.
// Null arguments still raise an Exception.
TEST(DockError, NamesTheAttachedComponentThenTheControl) {
    TComponent dock(nullptr), target(nullptr);
    dock.SetName(u"DockLabel1");
    target.SetName(u"Edit1");
    try {
        QOZRaiseDockError(&dock, &target);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), String(u"Component DockLabel1:\rA TQOZDockLabel- or Button component was already attached "
                                      u"to the component: Edit1\rOnly one QOZDockXXXX per control is allowed."));
    }
    EXPECT_THROW(QOZRaiseDockError(nullptr, nullptr), Exception);
}
