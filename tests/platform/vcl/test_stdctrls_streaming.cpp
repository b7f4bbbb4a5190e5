// A form file holding the standard controls reads back into working controls.

#include "test_controls_util.h"

#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Filer.h"
#include "vcl/StdCtrls.h"
#include "win/CommCtrl.h"

using namespace ctltest;

namespace {

// Adds nothing to TControlsTest; it only gives the streaming test its own suite name.
class TStdCtrlsStreaming : public TControlsTest {};

// A form text is read into a bare form, and the test checks the controls' properties and then what
// their live windows report.
TEST_F(TStdCtrlsStreaming, FormTextCreatesTheControls) {
    // Nested object blocks become children, and "Sections = < item … end>" fills a collection;
    // ActivePage names TabSheet2, which appears later in the text, so that reference can only be
    // resolved once the whole text has been read.
    const String text = uR"(object Form1: TForm
  Left = 0
  Top = 0
  Caption = 'Streamed'
  ClientHeight = 400
  ClientWidth = 500
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 500
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object SpeedButton1: TSpeedButton
      Left = 8
      Top = 8
      Width = 23
      Height = 22
      Caption = 'S'
    end
  end
  object PageControl1: TPageControl
    Left = 0
    Top = 41
    Width = 500
    Height = 300
    ActivePage = TabSheet2
    TabOrder = 1
    object TabSheet1: TTabSheet
      Caption = 'One'
      object CheckBox1: TCheckBox
        Left = 8
        Top = 8
        Width = 97
        Height = 17
        Caption = 'Check'
        Checked = True
        State = cbChecked
        TabOrder = 0
      end
      object HeaderControl1: THeaderControl
        Left = 0
        Top = 0
        Width = 400
        Height = 17
        Sections = <
          item
            ImageIndex = -1
            Text = 'Section 1'
            Width = 120
          end
          item
            ImageIndex = -1
            Text = 'Section 2'
            Width = 100
          end>
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Two'
      ImageIndex = 1
      object ScrollBar1: TScrollBar
        Left = 8
        Top = 8
        Width = 200
        Height = 17
        PageSize = 10
        TabOrder = 0
      end
      object ProgressBar1: TProgressBar
        Left = 8
        Top = 40
        Width = 200
        Height = 17
        Position = 40
        TabOrder = 1
      end
    end
  end
  object Timer1: TTimer
    Interval = 250
  end
end
)";
    // CreateNew gives an empty form with no components of its own, so every control found below
    // comes from the text.
    auto* form = static_cast<TForm*>(TCustomForm::CreateNew(nullptr));
    Owned.push_back(form);
    TextToComponent(text, form);
    auto* pages = dynamic_cast<TPageControl*>(form->FindComponent(u"PageControl1"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage()->Name(), u"TabSheet2");
    auto* hdr = dynamic_cast<THeaderControl*>(form->FindComponent(u"HeaderControl1"));
    ASSERT_NE(hdr, nullptr);
    ASSERT_EQ(hdr->Sections()->Count(), 2);
    EXPECT_EQ(hdr->Sections()->Items(1)->Text(), u"Section 2");
    // Sections lie side by side, so the second section's Left is the first section's width, 120.
    EXPECT_EQ(hdr->Sections()->Items(1)->Left(), 120);
    auto* check = dynamic_cast<TCheckBox*>(form->FindComponent(u"CheckBox1"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(dynamic_cast<TScrollBar*>(form->FindComponent(u"ScrollBar1"))->PageSize(), 10);
    EXPECT_EQ(dynamic_cast<TProgressBar*>(form->FindComponent(u"ProgressBar1"))->Position(), 40);
    EXPECT_EQ(dynamic_cast<TPanel*>(form->FindComponent(u"Panel1"))->BevelOuter(), bvNone);
    auto* timer = dynamic_cast<TTimer*>(form->FindComponent(u"Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Interval(), 250u);
    int ticks = 0;
    // The handler is attached only after reading, because the text carries an Interval but no
    // event.
    timer->OnTimer = TNotifyEvent([&](TObject*) { ++ticks; });
    form->Show();
    Driver.ProcessMessages();
    Driver.AdvanceTime(500);
    // With a 250 ms interval, advancing 500 ms fires the timer 500 / 250 = 2 times.
    EXPECT_EQ(ticks, 2); // started once the form was read
    // These messages ask the native windows directly, so they show that the read values reached
    // them: the box's check, the header's two items and selection index 1 (zero-based, so
    // TabSheet2).
    EXPECT_EQ(SendMessage(check->Handle(), BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    EXPECT_EQ(SendMessage(hdr->Handle(), HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(pages->Handle(), TCM_GETCURSEL, 0, 0), 1);
}

} // namespace
