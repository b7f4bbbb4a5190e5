// The gallery, headless: the time from start to the first complete paint of its main window,
// and the time of one style switch made through its chooser, each beside one full repaint of
// the shown window in the same run. After the table it prints the ratios.
#include "Startup.h"
#include "uVCLStyles.h"

#include "backend/Headless.h"
#include "vcl/Themes.h"
#include "win/Backend.h"

#include "BenchRatios.h"

namespace {

void Pump() { WinProcessPending(&ApplicationDispatch); }

THeadlessOptions RealClock() {
    THeadlessOptions o;
    o.VirtualClock = false;
    return o;
}

void Fresh() {
    ResetApplication();
    TStyleManager::ResetForTesting();
}

// Start-up as the program runs it, up to the point where its message loop would go idle: the
// main window shown (as the loop's start does) and every paint it caused done.
void Start() {
    StartGallery();
    Application->MainForm()->SetVisible(true);
    Pump();
}

void Stop() {
    Application->SetMainForm_(nullptr);
    delete Form3;
    Form3 = nullptr;
}

struct TShownGallery {
    TShownGallery() {
        Fresh();
        Start();
    }
    ~TShownGallery() {
        Stop();
        TStyleManager::ResetForTesting();
    }
};

void BM_StartToFirstPaint(benchmark::State& state) {
    THeadlessBackend backend(RealClock());
    for (auto _ : state) {
        state.PauseTiming();
        Fresh();
        state.ResumeTiming();
        Start();
        state.PauseTiming();
        Stop();
        state.ResumeTiming();
    }
    TStyleManager::ResetForTesting();
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
    THeadlessBackend backend(RealClock());
    TShownGallery gallery;
    for (auto _ : state) {
        RedrawWindow(Form3->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        Pump();
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// The chooser's change handler between the start style and a dark one, pumped to idle.
void BM_StyleSwitch(benchmark::State& state) {
    THeadlessBackend backend(RealClock());
    TShownGallery gallery;
    TComboBox* chooser = Form3->ComboBox1;
    const int carbon = chooser->Items()->IndexOf(u"Carbon"), sapphire = chooser->Items()->IndexOf(u"Sapphire Kamri");
    if (carbon < 0 || sapphire < 0) {
        state.SkipWithError("the styles are not linked in");
        return;
    }
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        chooser->SetItemIndex(dark ? carbon : sapphire);
        Form3->ComboBox1Change(chooser);
        Pump();
    }
}
BENCHMARK(BM_StyleSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return qozbench::RunWithRatios(argc, argv, "Gallery start-up and style switch against one full repaint of its window",
        {{"BM_StartToFirstPaint", "BM_FullRepaint"}, {"BM_StyleSwitch", "BM_FullRepaint"}});
}
