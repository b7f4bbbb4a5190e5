/*
 * Tests forms built on the shared control-test fixture. They cover loading a form and its child
 * tree from a registered form-stream resource, modal showing, the close-query and close-action
 * sequence, and activation and focus tracking on the screen object. They also cover positioning,
 * border styles, handler exceptions, MDI frames, the application run loop, per-PPI scaling and
 * message dialogs. The fixture registers the test control classes and the stream-backed form class
 * before each test, and removes the dialog hook and form resource afterwards. A test that makes a
 * form the application's main form resets it to null before it ends, so the next test starts
 * without one.
 */
#include "test_controls_util.h"

#include "vcl/Dialogs.h"

#include <fstream>
#include <sstream>

using namespace ctltest;

namespace {

// A form class whose layout and handlers come from its form stream.
class TStreamForm : public TForm {
    DECLARE_CLASS(TStreamForm, TForm)
public:
    // Registers each handler under its method name, so the event values in the form stream, which
    // name handlers by string, can be bound to these members when the form loads.
    explicit TStreamForm(TComponent* AOwner) : TForm(AOwner) {
        RegisterMethod(u"FormCreate", TNotifyEvent(this, &TStreamForm::FormCreate));
        RegisterMethod(u"OkButtonClick", TNotifyEvent(this, &TStreamForm::OkButtonClick));
        RegisterMethod(u"CancelButtonClick", TNotifyEvent(this, &TStreamForm::CancelButtonClick));
    }
    // Runs as the form's OnCreate. Finding OkButton here shows the event fires only after the
    // whole stream has been read, and the counter lets the test check that it fires exactly once.
    void FormCreate(TObject*) {
        // The whole tree exists by now.
        CreatedWithButton = FindComponent(u"OkButton") != nullptr;
        ++Creates;
    }
    // Setting a modal result ends a modal loop, and here it lets the test see which streamed
    // button's handler ran.
    void OkButtonClick(TObject*) { SetModalResult(mrOk); }
    void CancelButtonClick(TObject*) { SetModalResult(mrCancel); }
    // Both fields are read by the stream test after CreateForm returns.
    bool CreatedWithButton = false;
    int Creates = 0;
};
IMPLEMENT_CLASS(TStreamForm)

std::string ReadFile(const std::string& Path) {
    // Binary mode keeps the file's bytes as they are. If the file cannot be opened, the copy fails
    // and the result is empty, which the caller checks.
    std::ifstream f(Path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class TFormsTest : public TControlsTest {
protected:
    // Runs the base setup, then registers the test control classes and the stream-backed form so
    // that a form stream can create them from the class names it holds.
    void SetUp() override {
        TControlsTest::SetUp();
        RegisterClasses({TTestPanel::StaticClass(), TTestButton::StaticClass(), TTestGraphic::StaticClass(),
                         TStreamForm::StaticClass()});
    }
    // Removes any dialog hook and form resource a test installed before the base teardown runs, so
    // neither carries over into the next test.
    void TearDown() override {
        SetMessageDlgHook(nullptr);
        UnregisterResource(u"TStreamForm", RT_RCDATA);
        TControlsTest::TearDown();
    }
    // Posts a click at the centre of a window, to be handled by whatever loop runs next.
    static void PostClick(HWND Wnd) {
        RECT r{};
        GetClientRect(Wnd, &r);
        // Coordinates are client-relative; for a 75 by 25 button the click lands at (37, 12).
        LPARAM at = MAKELPARAM(WORD(r.Width() / 2), WORD(r.Height() / 2));
        // The messages are posted rather than sent, so nothing happens until a message loop, such
        // as the one inside ShowModal, pumps the queue.
        PostMessage(Wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessage(Wnd, WM_LBUTTONUP, 0, at);
    }
};

TEST_F(TFormsTest, FormFromItsEmbeddedStreamBuildsTreeBindsHandlersAndFiresOnCreate) {
    static const std::string text = ReadFile(std::string(QOZ_TEST_DATA) + "/forms/controls_form.txt");
    ASSERT_FALSE(text.empty());
    // The form's stream is looked up as an RT_RCDATA resource named after the class, so it must be
    // registered before CreateForm builds the form.
    RegisterResource(u"TStreamForm", RT_RCDATA, text.data(), text.size());
    TStreamForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    // Adding the form to the fixture's owned list lets the teardown free it.
    Owned.push_back(form);
    EXPECT_EQ(form->Creates, 1);
    EXPECT_TRUE(form->CreatedWithButton);
    EXPECT_EQ(form->Caption(), u"Streamed form");
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    auto* panel = dynamic_cast<TTestPanel*>(form->FindComponent(u"Panel1"));
    auto* ok = dynamic_cast<TTestButton*>(form->FindComponent(u"OkButton"));
    auto* shape = dynamic_cast<TTestGraphic*>(form->FindComponent(u"Shape1"));
    ASSERT_TRUE(panel && ok && shape);
    EXPECT_EQ(ok->Parent(), panel);
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_EQ(panel->BoundsRect(), Bounds(0, 0, 300, 41));
    EXPECT_EQ(ok->Caption(), u"&OK");
    // ControlCount counts only the form's direct children, not the controls held by the panel.
    EXPECT_EQ(form->ControlCount(), 2);
    // Tab orders read from the stream hold once every sibling exists.
    auto* cancel = dynamic_cast<TTestButton*>(form->FindComponent(u"CancelButton"));
    ASSERT_NE(cancel, nullptr);
    auto* help = dynamic_cast<TTestButton*>(form->FindComponent(u"HelpButton"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->TabOrder(), 0);
    EXPECT_EQ(cancel->TabOrder(), 1);
    EXPECT_EQ(ok->TabOrder(), 2);
    // The handler bound by name is the form's own method.
    ok->Click();
    EXPECT_EQ(form->ModalResult(), mrOk);
    // Anchors read from the stream work against the streamed size.
    form->SetClientWidth(400);
    // The form has widened by 100 pixels from its streamed client width of 300. The shape's width
    // of 140 and the panel's 400 come from how their streamed anchors respond to that change.
    EXPECT_EQ(shape->Width(), 140);
    EXPECT_EQ(panel->Width(), 400);
    // The first form made through the application is its main form.
    EXPECT_EQ(Application->MainForm(), form);
    // Clears the main form so later tests do not inherit this one.
    Application->SetMainForm_(nullptr);
}

TEST_F(TFormsTest, ShowModalRunsUntilAButtonSetsTheResult) {
    TForm* main = NewForm(50, 50, 300, 200);
    main->Show();
    TForm* dlg = NewForm(100, 100, 200, 120);
    auto* ok = Make<TTestButton>(dlg, "Ok", 10, 10, 75, 25);
    // The test relies on a button with a non-zero ModalResult setting that result on its form when
    // clicked, which ends the modal loop.
    ok->ModalResult = mrOk;
    bool mainDisabled = false;
    int shows = 0, hides = 0;
    // OnShow runs as the dialog appears. It checks that the other form is disabled during the
    // modal state and queues the click that the modal loop then handles.
    dlg->OnShow = TNotifyEvent([&](TObject*) {
        ++shows;
        mainDisabled = !IsWindowEnabled(main->Handle());
        PostClick(ok->Handle());
    });
    dlg->OnHide = TNotifyEvent([&](TObject*) { ++hides; });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_FALSE(dlg->Visible());
    EXPECT_FALSE(IsWindowVisible(dlg->Handle()));
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1);
    // A visible form cannot become modal.
    EXPECT_THROW(main->ShowModal(), EInvalidOperation);
}

TEST_F(TFormsTest, CloseAsksAndObeysTheCloseAction) {
    TForm* main = NewForm();
    // Making this form the main form is what lets a close request on it terminate the application
    // at the end of the test.
    Application->SetMainForm_(main);
    TForm* other = NewForm();
    other->Show();
    bool allow = false;
    TCloseAction action = caHide;
    std::vector<std::string> seen;
    // OnCloseQuery runs first and can veto. OnClose runs only when the query allows the close, and
    // the action it leaves decides what happens next.
    other->OnCloseQuery = TCloseQueryEvent([&](TObject*, bool& can) {
        seen.push_back("query");
        can = allow;
    });
    other->OnClose = TCloseEvent([&](TObject*, TCloseAction& a) {
        seen.push_back("close");
        a = action;
    });
    // Vetoed: only the query runs and the form stays visible.
    other->Close();
    EXPECT_TRUE(other->Visible());
    allow = true;
    action = caNone;
    // Allowed this time, but caNone cancels the close, so the form stays shown while the log gains
    // a query and a close.
    other->Close();
    EXPECT_TRUE(other->Visible());
    action = caHide;
    // caHide hides the form and adds the final query and close pair to the log.
    other->Close();
    EXPECT_FALSE(other->Visible());
    EXPECT_EQ(seen, (std::vector<std::string>{"query", "query", "close", "query", "close"}));
    // caFree releases the form once its message arrives.
    other->Show();
    action = caFree;
    bool destroyed = false;
    other->OnDestroy = TNotifyEvent([&](TObject*) { destroyed = true; });
    other->Close();
    EXPECT_FALSE(destroyed);
    Driver.ProcessMessages();
    EXPECT_TRUE(destroyed);
    // The form has been destroyed, so it is taken out of the owned list to keep the fixture from
    // freeing it a second time.
    Owned.erase(std::find(Owned.begin(), Owned.end(), other));
    // A window close request on the main form ends the application.
    main->Show();
    // The request is checked only after ProcessMessages has handled it, so termination comes from
    // the message path rather than from a direct call.
    WinInputCloseRequest(main->Handle());
    Driver.ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
    Application->SetMainForm_(nullptr);
}

TEST_F(TFormsTest, ActivationFocusAndScreenBookkeeping) {
    TForm* a = NewForm(10, 10, 200, 150);
    TForm* b = NewForm(300, 10, 200, 150);
    auto* ea = Make<TTestButton>(a, "EA", 10, 10, 75, 25);
    auto* eb = Make<TTestButton>(b, "EB", 10, 10, 75, 25);
    std::vector<std::string> log;
    a->OnActivate = TNotifyEvent([&](TObject*) { log.push_back("a+"); });
    a->OnDeactivate = TNotifyEvent([&](TObject*) { log.push_back("a-"); });
    b->OnActivate = TNotifyEvent([&](TObject*) { log.push_back("b+"); });
    a->Show();
    // Showing a form activates it and focuses its only control, which the screen then reports as
    // ActiveControl.
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(Screen->ActiveCustomForm(), a);
    EXPECT_EQ(Screen->ActiveControl(), ea);
    b->Show();
    EXPECT_EQ(Screen->ActiveCustomForm(), b);
    EXPECT_EQ(GetFocus(), eb->Handle());
    // Showing b deactivates a before activating b, so the log reads a+, a-, b+. b has no
    // OnDeactivate handler to log anything.
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
    // At least two, since the screen may list other forms as well.
    EXPECT_GE(Screen->FormCount(), 2);
    // A click on the other form activates it and focuses the control it remembers.
    Driver.Click(a->Handle(), 150, 100);
    EXPECT_EQ(Screen->ActiveCustomForm(), a);
    EXPECT_EQ(GetFocus(), ea->Handle());
    EXPECT_EQ(Screen->MonitorCount(), 1);
    // These screen, monitor and PPI values are the ones the test platform reports. The
    // poScreenCenter check below depends on the same 1920 by 1080 size.
    EXPECT_EQ(Screen->Width(), 1920);
    EXPECT_EQ(a->Monitor()->BoundsRect(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    // The handlers capture the local log by reference, so they are cleared before it goes out of
    // scope.
    a->OnActivate = a->OnDeactivate = b->OnActivate = nullptr;
}

TEST_F(TFormsTest, OnMouseActivateCanKeepAFormInactive) {
    TForm* a = NewForm(10, 10, 200, 150);
    TForm* b = NewForm(300, 10, 200, 150);
    auto* pb = Make<TTestPanel>(b, "PB", 10, 10, 100, 50);
    TMouseActivate answer = maNoActivate;
    // The handler returns whatever answer holds at the time of each click, so the same panel first
    // refuses and then allows activation.
    pb->OnMouseActivate = TMouseActivateEvent(
        [&](TObject*, TMouseButton, TShiftState, int, int, int, TMouseActivate& ma) { ma = answer; });
    b->Show();
    a->Show();
    ASSERT_EQ(Screen->ActiveCustomForm(), a);
    // b was shown first and a second, so a is active; clicking b's panel while the answer is
    // maNoActivate leaves a active.
    Driver.Click(pb->Handle(), 5, 5);
    EXPECT_EQ(Screen->ActiveCustomForm(), a);
    answer = maDefault;
    Driver.Click(pb->Handle(), 5, 5);
    EXPECT_EQ(Screen->ActiveCustomForm(), b);
    pb->OnMouseActivate = nullptr;
}

TEST_F(TFormsTest, PositionAndBorderStyle) {
    TForm* f = NewForm(0, 0, 400, 300);
    f->SetPosition(poScreenCenter);
    f->Show();
    // (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390, so the form's outer bounds are centred on
    // the screen.
    EXPECT_EQ(f->BoundsRect(), Bounds((1920 - 400) / 2, (1080 - 300) / 2, 400, 300));
    struct TCase {
        TFormBorderStyle Style;
        bool Caption, Sizing, Tool;
    } cases[] = {{bsNone, false, false, false},     {bsSingle, true, false, false},
                 {bsSizeable, true, true, false},   {bsDialog, true, false, false},
                 {bsToolWindow, true, false, true}, {bsSizeToolWin, true, true, true}};
    // Each border style is checked through its window styles: WS_CAPTION must be fully set,
    // WS_THICKFRAME marks a sizing border and WS_EX_TOOLWINDOW marks a tool window. bsDialog has a
    // caption but no sizing frame.
    for (const auto& c : cases) {
        f->SetBorderStyle(c.Style);
        LONG style = GetWindowLong(f->Handle(), GWL_STYLE), ex = GetWindowLong(f->Handle(), GWL_EXSTYLE);
        EXPECT_EQ((style & WS_CAPTION) == LONG(WS_CAPTION), c.Caption) << c.Style;
        EXPECT_EQ((style & WS_THICKFRAME) != 0, c.Sizing) << c.Style;
        EXPECT_EQ((ex & WS_EX_TOOLWINDOW) != 0, c.Tool) << c.Style;
        // Changing the border style must not hide a form that is already visible.
        EXPECT_TRUE(IsWindowVisible(f->Handle())) << c.Style;
    }
    f->SetClientWidth(250);
    EXPECT_EQ(f->ClientWidth(), 250);
}

TEST_F(TFormsTest, ApplicationExceptionsGoToOnException) {
    TForm* f = NewForm();
    auto* b = Make<TTestButton>(f, "B", 10, 10, 75, 25);
    // The exception leaves the click handler while a message is being handled. The application
    // catches it and passes it to OnException instead of letting it escape Driver.Click.
    b->OnClick = TNotifyEvent([](TObject*) { throw EConvertError(u"bad value"); });
    String got;
    Application->OnException = TExceptionEvent([&](TObject*, Exception* e) { got = e->Message(); });
    f->Show();
    Driver.Click(b->Handle(), 5, 5);
    EXPECT_EQ(got, u"bad value");
    Application->OnException = nullptr;
}

TEST_F(TFormsTest, MdiChildrenLiveInTheFramesClientWindow) {
    TForm* child = nullptr;
    TForm* frame = NewForm(0, 0, 600, 400);
    frame->SetFormStyle(fsMDIForm);
    // Without an MDI main form there is nowhere to put a child.
    TForm* early = NewForm();
    early->SetFormStyle(fsMDIChild);
    // The error comes when the handle is created, not when the style is set.
    EXPECT_THROW(early->HandleNeeded(), EInvalidOperation);
    Application->SetMainForm_(frame);
    frame->Show();
    // Showing an fsMDIForm creates a separate client window as a child of the frame; MDI children
    // are parented to that window, not to the frame itself.
    ASSERT_NE(frame->ClientHandle(), nullptr);
    EXPECT_EQ(GetParent(frame->ClientHandle()), frame->Handle());
    child = NewForm(10, 10, 200, 150);
    child->SetFormStyle(fsMDIChild);
    child->Show();
    EXPECT_EQ(GetParent(child->Handle()), frame->ClientHandle());
    EXPECT_TRUE(IsWindowVisible(child->Handle()));
    EXPECT_EQ(child->BoundsRect(), Bounds(10, 10, 200, 150));
    // Resizing the frame keeps the client window filling it.
    frame->SetBounds(0, 0, 700, 500);
    RECT fc{}, cc{};
    GetClientRect(frame->Handle(), &fc);
    GetWindowRect(frame->ClientHandle(), &cc);
    // Only widths are compared: the client window's rectangle from GetWindowRect against the
    // frame's client rectangle.
    EXPECT_EQ(cc.Width(), fc.Width());
    // An MDI child cannot be shown modally.
    EXPECT_THROW(child->ShowModal(), EInvalidOperation);
    Application->SetMainForm_(nullptr);
}

TEST_F(TFormsTest, RunEndsWhenTheMainFormCloses) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    ASSERT_NE(main, nullptr);
    Owned.push_back(main);
    int idles = 0;
    std::vector<UINT> seen;
    // Setting done marks idle processing as finished for this pass.
    Application->OnIdle = TIdleEvent([&](TObject*, bool& done) {
        ++idles;
        done = true;
    });
    // Only the test's own WM_APP + 1 is recorded, so other message traffic does not disturb the
    // check.
    Application->OnMessage = TMessageEvent([&](MSG& m, bool&) {
        if (m.message == WM_APP + 1) seen.push_back(m.message);
    });
    // Both messages are posted from OnShow, so Run's loop receives WM_APP + 1 first and then
    // WM_CLOSE, which closes the main form and ends Run.
    main->OnShow = TNotifyEvent([&](TObject*) {
        PostMessage(main->Handle(), WM_APP + 1, 0, 0);
        PostMessage(main->Handle(), WM_CLOSE, 0, 0);
    });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1}));
    EXPECT_GE(idles, 0);
    // The handlers capture locals by reference, so they are cleared before the test returns.
    main->OnShow = nullptr;
    Application->OnIdle = nullptr;
    Application->OnMessage = nullptr;
    Application->SetMainForm_(nullptr);
}

TEST_F(TFormsTest, ScalingMultipliesBoundsAndOwnFonts) {
    TForm* form = NewForm();
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 20, 100, 50);
    auto* g = Make<TTestGraphic>(panel, "G", 4, 6, 30, 10);
    panel->Font()->SetHeight(-12);
    // A minimum width of 0 keeps the constraint from limiting the scaled width.
    g->Constraints()->SetMinWidth(0);
    // Going to 192 PPI doubles every value checked here. The panel at (10, 20, 100, 50) becomes
    // (20, 40, 200, 100), the child graphic at (4, 6, 30, 10) becomes (8, 12, 60, 20), and the
    // font height goes from -12 to -24.
    panel->ScaleForPPI(192);
    EXPECT_EQ(panel->BoundsRect(), Bounds(20, 40, 200, 100));
    EXPECT_EQ(g->BoundsRect(), Bounds(8, 12, 60, 20));
    EXPECT_EQ(panel->Font()->Height(), -24);
    EXPECT_EQ(panel->CurrentPPI(), 192);
    EXPECT_EQ(g->Font()->Height(), -24); // follows its parent's font
}

// ---------------------------------------------------------------------------------------------
TEST_F(TFormsTest, MessageDialogsAreAnsweredByTheHook) {
    std::vector<TMsgDlgInfo> seen;
    // The hook stands in for the on-screen dialog: it receives each request's details and returns
    // the result, mrNo for confirmations and mrOk otherwise.
    SetMessageDlgHook([&](const TMsgDlgInfo& i) {
        seen.push_back(i);
        return i.DlgType == mtConfirmation ? mrNo : mrOk;
    });
    EXPECT_EQ(MessageDlg(u"Save changes?", mtConfirmation, mbYesNoCancel), mrNo);
    ShowMessage(u"Done.");
    // MessageBox goes through the same hook. MB_OKCANCEL and MB_ICONWARNING arrive as mbOKCancel
    // and mtWarning, and the hook's mrOk comes back as IDOK.
    EXPECT_EQ(Application->MessageBox(u"Really?", u"Title", MB_OKCANCEL | MB_ICONWARNING), IDOK);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Text, u"Save changes?");
    EXPECT_EQ(seen[0].Caption, u"Confirm");
    EXPECT_TRUE(seen[0].Buttons == mbYesNoCancel);
    // The first button, Yes, is the default, and Cancel is the dismiss result because the button
    // set contains it.
    EXPECT_EQ(seen[0].DefaultResult, mrYes);
    EXPECT_EQ(seen[0].CancelResult, mrCancel);
    EXPECT_EQ(seen[1].Text, u"Done.");
    EXPECT_TRUE(seen[1].Buttons == TMsgDlgButtons{mbOK});
    EXPECT_EQ(seen[2].Caption, u"Title");
    EXPECT_EQ(seen[2].DlgType, mtWarning);
    EXPECT_TRUE(seen[2].Buttons == mbOKCancel);
}

TEST_F(TFormsTest, MessageDialogRunsModallyAndKeysPickItsButtons) {
    TForm* f = NewForm();
    f->Show();
    struct TCase {
        UINT Key;
        TMsgDlgButtons Buttons;
        TModalResult Expected;
    } cases[] = {{VK_RETURN, mbYesNo, mrYes}, {VK_ESCAPE, mbYesNoCancel, mrCancel}, {VK_ESCAPE, mbYesNo, mrNo},
                 {'N', mbYesNo, mrNo}, {VK_TAB, mbOKCancel, mrCancel}};
    for (const auto& c : cases) {
        // The keys wait in the input queue until the dialog has the focus.
        WinInputKey(c.Key, true);
        WinInputKey(c.Key, false);
        // Tab moves the focus from the default OK button to Cancel, and Return then presses it.
        if (c.Key == VK_TAB) {
            WinInputKey(VK_RETURN, true);
            WinInputKey(VK_RETURN, false);
        }
        // Return picks the default (Yes), Escape picks Cancel when present and No otherwise, and
        // 'N' selects No by its key.
        EXPECT_EQ(MessageDlg(u"Question", mtConfirmation, c.Buttons), c.Expected) << c.Key;
    }
    // Nothing can answer: the dialog gives up rather than waiting for ever.
    EXPECT_EQ(MessageDlg(u"Nobody answers", mtInformation, {mbOK}), mrCancel);
}

} // namespace
