// The windowed root's run-time moving and sizing, focus events, flat border and image-list link.
#include "controls/QOZCustomControl.h"
#include "controls_test_util.h"

#include "vcl/ImgList.h"

#include <string>
#include <vector>

using namespace ctltest;

namespace {

// Counts image-list notifications and makes Entered public, so the tests can read both from
// outside.
class TMovable : public TQOZCustomControl {
    DECLARE_CLASS(TMovable, TQOZCustomControl)
public:
    // Made a tab stop because the focus tests below call SetFocus on it.
    explicit TMovable(TComponent* AOwner) : TQOZCustomControl(AOwner) { SetTabStop(true); }
    int IMLChanges = 0;
    // Counts the call before passing it on, so the base behaviour is kept.
    void GetIMLChange(TObject* Sender) override {
        ++IMLChanges;
        TQOZCustomControl::GetIMLChange(Sender);
    }
    using TQOZCustomControl::Entered;
};
IMPLEMENT_CLASS(TMovable)

struct MoveSizeTest : FormTest {
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first. Y goes in
    // the high word and X in the low word, each masked to 16 bits.
    LRESULT Hit(TQOZCustomControl* C, int X, int Y) {
        TPoint s = C->ClientToScreen(TPoint(X, Y));
        return C->Perform(WM_NCHITTEST, 0, LPARAM((s.Y & 0xFFFF) << 16 | (s.X & 0xFFFF)));
    }
};

} // namespace

// With sizing on, a point 2 pixels in from an edge of the 100x50 control answers a sizing code,
// and the centre answers HTCAPTION only once moving is also allowed. Locking turns both off, and
// top alignment keeps the edge sizing but never the caption.
TEST_F(MoveSizeTest, HitTestSizesMovesAndRespectsLockAndAlign) {
    auto* c = Add<TMovable>(Form.get(), 10, 10, 100, 50);
    EXPECT_EQ(Hit(c, 2, 2), HTCLIENT);
    c->SetAllowSizing(true);
    EXPECT_EQ(Hit(c, 2, 2), HTTOPLEFT);
    EXPECT_EQ(Hit(c, 97, 48), HTBOTTOMRIGHT);
    EXPECT_EQ(Hit(c, 50, 25), HTCLIENT); // inside the band, and moving is off
    c->SetAllowMoving(true);
    EXPECT_EQ(Hit(c, 50, 25), HTCAPTION);

    // Only the first SetLeft after the HTCAPTION answer raises OnMove, and the second SetLeft
    // leaves the count at 1.
    int moves = 0;
    c->OnMove = TNotifyEvent([&](TObject*) { ++moves; });
    c->SetLeft(20); // the move that the drag started ends it
    EXPECT_EQ(moves, 1);
    c->SetLeft(30);
    EXPECT_EQ(moves, 1);

    c->SetControlLocked(true);
    EXPECT_EQ(Hit(c, 2, 2), HTCLIENT);
    EXPECT_EQ(Hit(c, 50, 25), HTCLIENT);
    c->SetControlLocked(false);
    c->SetAlign(alTop); // aligned: resizable by its edges, never movable
    // Lets the pending alignment settle before the control is hit-tested again.
    Driver.ProcessMessages();
    EXPECT_EQ(Hit(c, 2, 2), HTTOPLEFT);
    EXPECT_EQ(Hit(c, 50, 25), HTCLIENT);

    // The same switches are reachable through IQOZControlPosSize, and a lock set there shows on
    // the control itself.
    IQOZControlPosSize* ps = nullptr;
    ASSERT_TRUE(QOZSupports<IQOZControlPosSize>(c, IQOZControlPosSize::IID, ps));
    EXPECT_TRUE(ps->get_AllowSizing());
    ps->set_ControlLocked(true);
    EXPECT_TRUE(c->ControlLocked());
}

// With the grip shown, the centre point 50,25 answers HTBOTTOMRIGHT instead of HTCLIENT.
TEST_F(MoveSizeTest, SizeGripAnswersTheCornerOfTheSizeRect) {
    auto* c = Add<TMovable>(Form.get(), 10, 10, 100, 50);
    c->SetAllowSizing(true);
    c->SetShowGrip(true);
    EXPECT_EQ(Hit(c, 50, 25), HTBOTTOMRIGHT); // the root's size rect is the whole client area
}

TEST_F(MoveSizeTest, AfterEnterAndAfterExitFollowTheWholeFocusChange) {
    auto* a = Add<TMovable>(Form.get(), 10, 10, 50, 20);
    auto* b = Add<TMovable>(Form.get(), 10, 40, 50, 20);
    a->SetName(u"A");
    b->SetName(u"B");
    std::vector<std::string> log;
    // The returned handler appends the sender's name and the given suffix. log is captured by
    // reference, so every handler writes into the one vector.
    auto logger = [&](const char* what) {
        return TNotifyEvent([&log, what](TObject* s) { log.push_back(UTF8Encode(static_cast<TComponent*>(s)->Name()) + what); });
    };
    for (TMovable* c : {a, b}) {
        c->OnEnter = logger(":enter");
        c->OnExit = logger(":exit");
        c->OnAfterEnter = logger(":afterenter");
        c->OnAfterExit = logger(":afterexit");
    }
    a->SetFocus();
    Driver.ProcessMessages();
    EXPECT_TRUE(a->Entered());
    // Cleared so that only the change from A to B is compared.
    log.clear();
    b->SetFocus();
    Driver.ProcessMessages();
    // Both plain events run first, and the after-events come only once the whole change is done,
    // so each after-event sees the new focus owner.
    EXPECT_EQ(log, (std::vector<std::string>{"A:exit", "B:enter", "A:afterexit", "B:afterenter"}));
    EXPECT_FALSE(a->Entered());
}

// Unfocused, the flat control's corner pixels take clBtnFace while the client stays white. Focus
// raises the border to clBtnShadow, and switching Flat off and on again while focused keeps it
// raised.
TEST_F(MoveSizeTest, FlatBorderFollowsFocus) {
    Style(u"Windows");
    auto* c = Add<TMovable>(Form.get(), 10, 10, 60, 30);
    c->SetColor(clWhite);
    c->SetFlat(true);
    Pump();
    EXPECT_EQ(At(c, 0, 0), Rgb(clBtnFace)); // the 3D border melts into the face colour
    EXPECT_EQ(At(c, 1, 1), Rgb(clBtnFace));
    EXPECT_EQ(At(c, 30, 15), Rgb(clWhite));
    c->SetFocus();
    EXPECT_EQ(At(c, 0, 0), Rgb(clBtnShadow)); // raised while focused
    c->SetFlat(false);
    c->SetFlat(true); // a focused control keeps its raised border
    EXPECT_EQ(At(c, 0, 0), Rgb(clBtnShadow));
}

// Every SetImageList call counts a change, even with the same list. Negative indexes end up as 0,
// and setting an index, clearing the list and deleting the list each count once more. Deleting the
// list leaves the control with no list.
TEST_F(MoveSizeTest, ImageListLinkAndIndexes) {
    auto* c = Add<TMovable>(Form.get(), 10, 10, 60, 30);
    auto* list = new TImageList(Form.get());
    c->SetImageList(list);
    EXPECT_EQ(c->IMLChanges, 1);
    c->SetImageList(list); // the same list still fires
    EXPECT_EQ(c->IMLChanges, 2);
    c->SetImageIndex(-1);
    EXPECT_EQ(c->ImageIndex(), 0);
    c->SetListIndex(-1);
    EXPECT_EQ(c->ListIndex(), 0);
    c->SetImageIndex(2);
    EXPECT_EQ(c->IMLChanges, 3);
    EXPECT_TRUE(c->IMLEmpty());
    EXPECT_TRUE(c->IsImageListStored());
    list->Clear();
    EXPECT_EQ(c->IMLChanges, 4);
    delete list;
    EXPECT_EQ(c->ImageList(), nullptr);
    EXPECT_TRUE(c->IMLEmpty());
}
