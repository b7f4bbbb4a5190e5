// Applying a style to a windowed control batches its repaint: one change notice when the last
// value is in, none while the caller holds an update of its own, and the counter is back where
// it was after a value that fails to convert.
#include "controls/QOZCustomControl.h"
#include "controls_test_util.h"

#include "graphics/QOZStyleMan.h"
#include "rtl/Streams.h"
#include "vcl/TypInfo.h"

using namespace ctltest;

namespace {

class TStyledControl : public TQOZCustomControl {
    DECLARE_CLASS(TStyledControl, TQOZCustomControl)
public:
    using TQOZCustomControl::TQOZCustomControl;
    void GetChange(TObject* Sender) override {
        ++Changes;
        // Every value must already be in when the control repaints.
        if (Flat()) ++ChangesAfterFlat;
        inherited::GetChange(Sender);
    }
    TColor Tint() const { return FTint; }
    void SetTint(TColor Value) { FTint = Value; }
    int Changes = 0;
    int ChangesAfterFlat = 0;

private:
    TColor FTint = clNone;
};
PUBLISHED(TStyledControl) {
    b.property(u"Tint", &TStyledControl::Tint, &TStyledControl::SetTint).typeName(u"TColor").defaultValue(clNone);
}

struct StyleApplyTest : FormTest {
    TQOZStyleManager* Mgr = nullptr;
    TStyledControl* C = nullptr;
    void SetUp() override {
        FormTest::SetUp();
        Mgr = new TQOZStyleManager(Form.get());
        TStringStream s(u"[A]\nTint:TColor=clRed\nImageIndex:Integer=3\nFlat:Boolean=1\n"
                        u"[Bad]\nTint:TColor=notAColour\n",
                        TEncoding::UTF8());
        s.SetPosition(0);
        Mgr->LoadFromStream(&s);
        C = Add<TStyledControl>(Form.get(), 10, 10, 60, 30);
        Pump();
        C->Changes = 0;
    }
};

} // namespace

TEST_F(StyleApplyTest, AWindowedControlRepaintsOnceAfterTheWholeStyle) {
    for (bool cascade : {true, false}) {
        SCOPED_TRACE(cascade);
        C->SetFlat(false);
        C->Changes = C->ChangesAfterFlat = 0;
        Mgr->ApplyStyle(C, u"A", cascade, u"");
        EXPECT_EQ(C->Tint(), clRed);
        EXPECT_EQ(C->ImageIndex(), 3);
        EXPECT_EQ(C->Changes, 1);
        EXPECT_EQ(C->ChangesAfterFlat, 1);
        EXPECT_EQ(C->UpdateCount(), 0);
    }
}

TEST_F(StyleApplyTest, TheCallersOwnUpdateHoldsTheRepaintUntilItCloses) {
    C->BeginUpdate();
    Mgr->ApplyStyle(C, u"A", true, u"");
    EXPECT_EQ(C->Changes, 0);
    EXPECT_EQ(C->UpdateCount(), 1);
    C->EndUpdate(true);
    EXPECT_EQ(C->Changes, 1);
}

TEST_F(StyleApplyTest, AValueThatFailsLeavesNoUpdateOpen) {
    EXPECT_THROW(Mgr->ApplyStyle(C, u"Bad", true, u""), Exception);
    EXPECT_EQ(C->UpdateCount(), 0);
    EXPECT_EQ(C->Changes, 1);
}
