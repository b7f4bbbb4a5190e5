#pragma once
// Shared pieces of the control and form tests: a headless session, and small controls that log
// what happens to them.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ctltest {

// One log for a whole test: entries like "Panel1:enter".
struct TEventLog {
    std::vector<std::string> Entries;
    void Add(TComponent* C, const char* What) { Entries.push_back(UTF8Encode(C->Name()) + ":" + What); }
    void Clear() { Entries.clear(); }
};

// A windowed container that paints its colour.
class TTestPanel : public TCustomControl {
    DECLARE_CLASS(TTestPanel, TCustomControl)
public:
    explicit TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
        FControlStyle += TControlStyle{csAcceptsControls, csOpaque};
        SetBounds(0, 0, 100, 50);
    }
    TEventLog* Log = nullptr;
    int Paints = 0;
    using TWinControl::SetBorderWidth;

protected:
    void Paint() override {
        ++Paints;
        FCanvas->Brush()->SetColor(Color());
        FCanvas->FillRect(ClientRect());
    }
    void MouseEnter() override {
        if (Log) Log->Add(this, "enter");
    }
    void MouseLeave() override {
        if (Log) Log->Add(this, "leave");
    }
};

// A non-windowed control that logs its mouse life.
class TTestGraphic : public TGraphicControl {
    DECLARE_CLASS(TTestGraphic, TGraphicControl)
public:
    explicit TTestGraphic(TComponent* AOwner) : TGraphicControl(AOwner) {
        FControlStyle.Include(csOpaque);
        SetBounds(0, 0, 40, 20);
    }
    TEventLog* Log = nullptr;
    TColor PaintColor = clRed;
    int Paints = 0;
    using TControl::SetControlStyle;

protected:
    void Paint() override {
        ++Paints;
        FCanvas->Brush()->SetColor(PaintColor);
        FCanvas->FillRect(ClientRect());
    }
    void MouseEnter() override {
        if (Log) Log->Add(this, "enter");
    }
    void MouseLeave() override {
        if (Log) Log->Add(this, "leave");
    }
    void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
        if (Log) Log->Add(this, S.Contains(ssDouble) ? "down2" : "down");
        inherited::MouseDown(B, S, X, Y);
    }
    void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
        if (Log) Log->Add(this, "up");
        inherited::MouseUp(B, S, X, Y);
    }
};

// A focusable push button: clicks set the form's modal result; Enter reaches the default one,
// Escape the cancel one, and its accelerator through CM_DIALOGCHAR.
class TTestButton : public TCustomControl {
    DECLARE_CLASS(TTestButton, TCustomControl)
public:
    explicit TTestButton(TComponent* AOwner) : TCustomControl(AOwner) {
        FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csOpaque};
        FTabStop = true;
        SetBounds(0, 0, 75, 25);
    }
    TModalResult ModalResult = mrNone;
    bool Default = false;
    bool Cancel = false;
    // Enter goes to the focused button, or to the default one while no other button has the focus.
    bool Active() {
        auto* focused = dynamic_cast<TTestButton*>(FindControl(GetFocus()));
        return focused ? focused == this : Default;
    }
    int Clicks = 0;
    TEventLog* Log = nullptr;

    void Click() override {
        ++Clicks;
        if (Log) Log->Add(this, "click");
        if (ModalResult != mrNone)
            if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(ModalResult);
        inherited::Click();
    }
    void Dispatch(TMessage& M) override {
        switch (M.Msg) {
        case CM_DIALOGKEY:
            if (((M.WParam == VK_RETURN && Active()) || (M.WParam == VK_ESCAPE && Cancel)) && CanFocus()) {
                Click();
                M.Result = 1;
                return;
            }
            break;
        case CM_DIALOGCHAR:
            if (IsAccel(Word(M.WParam), Caption()) && CanFocus()) {
                Click();
                M.Result = 1;
                return;
            }
            break;
        case CM_ENTER:
            if (Log) Log->Add(this, "enter");
            break;
        case CM_EXIT:
            if (Log) Log->Add(this, "exit");
            break;
        default: break;
        }
        inherited::Dispatch(M);
    }
};

// A session per test; forms made by the test die before it ends.
class TControlsTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    std::vector<TComponent*> Owned;

    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
    }
    void TearDown() override {
        for (auto it = Owned.rbegin(); it != Owned.rend(); ++it) delete *it;
        Owned.clear();
        qoz_controls::ResetMouseControl();
    }
    TForm* NewForm(int L = 100, int T = 100, int W = 400, int H = 300) {
        TCustomForm* f = TCustomForm::CreateNew(nullptr);
        f->SetPosition(poDesigned);
        f->SetBounds(L, T, W, H);
        Owned.push_back(f);
        return static_cast<TForm*>(f);
    }
    template <class T> T* Make(TWinControl* Parent, const char* Name, int L, int T_, int W, int H) {
        auto* c = new T(Parent ? static_cast<TComponent*>(GetParentForm(Parent) ? GetParentForm(Parent) : Parent) : nullptr);
        c->SetName(Str(Name));
        c->SetBounds(L, T_, W, H);
        if (Parent) c->SetParent(Parent);
        return c;
    }
};

} // namespace ctltest
