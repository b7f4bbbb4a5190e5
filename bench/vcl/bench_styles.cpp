// Switching the style of a shown form of 100 standard controls, beside one full repaint of the
// same form in the same run. A switch is the manager's call plus everything it causes (windows
// made anew, every control told, the repaint) until the queue is idle; the repaint is the whole
// window, frame and children, invalidated and pumped to idle the same way. After the table it
// prints the ratios.
#include "backend/Headless.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ScrollBox.h"
#include "vcl/StdCtrls.h"
#include "vcl/Themes.h"
#include "win/Backend.h"

#include "BenchRatios.h"

#include <memory>

namespace {

constexpr int kControls = 100;
constexpr int kColumns = 10;

void Pump() { WinProcessPending(&ApplicationDispatch); }

// Every standard control in turn, laid out on a grid of 10 columns.
std::unique_ptr<TCustomForm> MakeForm() {
    std::unique_ptr<TCustomForm> form(TCustomForm::CreateNew(nullptr));
    form->SetPosition(poDesigned);
    form->SetBounds(0, 0, 1010, 460);
    form->SetCaption(u"Styles");
    TCustomForm* f = form.get();
    for (int i = 0; i < kControls; ++i) {
        const int x = 4 + (i % kColumns) * 100, y = 4 + (i / kColumns) * 42, w = 94, h = 36;
        TControl* c = nullptr;
        switch (i % 17) {
        case 0: c = new TButton(f); static_cast<TButton*>(c)->SetCaption(u"Button"); break;
        case 1: c = new TCheckBox(f); static_cast<TCheckBox*>(c)->SetCaption(u"Check"); break;
        case 2: c = new TRadioButton(f); static_cast<TRadioButton*>(c)->SetCaption(u"Radio"); break;
        case 3: c = new TGroupBox(f); static_cast<TGroupBox*>(c)->SetCaption(u"Group"); break;
        case 4: c = new TLabel(f); static_cast<TLabel*>(c)->SetCaption(u"Label"); break;
        case 5: c = new TStaticText(f); static_cast<TStaticText*>(c)->SetCaption(u"Static"); break;
        case 6: c = new TEdit(f); static_cast<TEdit*>(c)->SetText(u"Edit"); break;
        case 7: {
            auto* m = new TMemo(f);
            m->Lines()->Add(u"Memo");
            c = m;
            break;
        }
        case 8: {
            auto* l = new TListBox(f);
            for (const char16_t* s : {u"One", u"Two", u"Three"}) l->Items()->Add(s);
            c = l;
            break;
        }
        case 9: {
            auto* b = new TComboBox(f);
            b->Items()->Add(u"Combo");
            b->SetItemIndex(0);
            c = b;
            break;
        }
        case 10: c = new TScrollBar(f); break;
        case 11: c = new TPanel(f); static_cast<TPanel*>(c)->SetCaption(u"Panel"); break;
        case 12: c = new TSpeedButton(f); static_cast<TSpeedButton*>(c)->SetCaption(u"Speed"); break;
        case 13: {
            auto* p = new TPageControl(f);
            p->SetParent(f);
            for (const char16_t* n : {u"A", u"B"}) {
                auto* sheet = new TTabSheet(f);
                sheet->SetCaption(n);
                sheet->SetPageControl(p);
            }
            c = p;
            break;
        }
        case 14: {
            auto* hc = new THeaderControl(f);
            THeaderSection* s = hc->Sections()->Add();
            s->SetText(u"Header");
            s->SetWidth(60);
            c = hc;
            break;
        }
        case 15: c = new TProgressBar(f); static_cast<TProgressBar*>(c)->SetPosition(50); break;
        default: c = new TScrollBox(f); break;
        }
        c->SetBounds(x, y, w, h);
        c->SetParent(f);
    }
    form->Show();
    Pump();
    return form;
}

struct TSession {
    THeadlessBackend Backend{[] {
        THeadlessOptions o;
        o.VirtualClock = false;
        return o;
    }()};
    std::unique_ptr<TCustomForm> Form;
    TSession() {
        ResetApplication();
        TStyleManager::ResetForTesting();
        TStyleManager::SetStyle(u"Carbon");
        Form = MakeForm();
    }
    ~TSession() {
        Form.reset();
        TStyleManager::ResetForTesting();
    }
};

void FullRepaint(HWND Wnd) {
    RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    Pump();
}

void BM_FullRepaint(benchmark::State& state) {
    TSession s;
    for (auto _ : state) FullRepaint(s.Form->Handle());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// Between two custom styles, one dark and one light.
void BM_StyleSwitch(benchmark::State& state) {
    TSession s;
    bool dark = true;
    for (auto _ : state) {
        dark = !dark;
        TStyleManager::SetStyle(dark ? u"Carbon" : u"Iceberg Classico");
        Pump();
    }
}
BENCHMARK(BM_StyleSwitch)->Unit(benchmark::kMillisecond);

// Between a custom style and the system style, where every hook drops out.
void BM_StyleSwitchToSystem(benchmark::State& state) {
    TSession s;
    bool custom = true;
    for (auto _ : state) {
        custom = !custom;
        TStyleManager::SetStyle(custom ? u"Carbon" : u"Windows");
        Pump();
    }
}
BENCHMARK(BM_StyleSwitchToSystem)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return qozbench::RunWithRatios(argc, argv, "Style switch of a form of 100 controls against one full repaint",
        {{"BM_StyleSwitch", "BM_FullRepaint"}, {"BM_StyleSwitchToSystem", "BM_FullRepaint"}});
}
