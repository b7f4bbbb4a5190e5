#include "vcl/ComCtrls.h"

#include "vcl/TypInfo.h"
#include "win/CommCtrl.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TProgressBar
PUBLISHED(TProgressBar) {
    b.property(u"Max", &TProgressBar::Max, &TProgressBar::SetMax).defaultValue(100);
    b.property(u"Min", &TProgressBar::Min, &TProgressBar::SetMin).defaultValue(0);
    b.property(u"Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).defaultValue(pbHorizontal);
    b.property(u"Position", &TProgressBar::Position, &TProgressBar::SetPosition).defaultValue(0);
    b.property(u"Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).defaultValue(false);
    b.property(u"State", &TProgressBar::State, &TProgressBar::SetState).defaultValue(pbsNormal);
    b.property(u"Step", &TProgressBar::Step, &TProgressBar::SetStep).defaultValue(10);
}

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 150, 17);
}

void TProgressBar::CreateParams(TCreateParams& Params) {
    EnsureSystemClasses();
    inherited::CreateParams(Params);
    CreateSubClass(Params, PROGRESS_CLASS);
    if (FOrientation == pbVertical) Params.Style |= PBS_VERTICAL;
    if (FSmooth) Params.Style |= PBS_SMOOTH;
}

void TProgressBar::CreateWnd() {
    inherited::CreateWnd();
    HWND h = Handle();
    SendMessage(h, PBM_SETRANGE32, WPARAM(FMin), LPARAM(FMax));
    SendMessage(h, PBM_SETSTEP, WPARAM(FStep), 0);
    SendMessage(h, PBM_SETPOS, WPARAM(FPosition), 0);
    SendMessage(h, PBM_SETSTATE, WPARAM(PBST_NORMAL + FState), 0);
}

int TProgressBar::Position() const {
    if (HandleAllocated()) return int(SendMessage(Handle_(), PBM_GETPOS, 0, 0));
    return FPosition;
}

void TProgressBar::SetMin(int Value) {
    if (FMin == Value) return;
    FMin = Value;
    if (FMax < FMin && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) FMax = FMin;
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETRANGE32, WPARAM(FMin), LPARAM(FMax));
}

void TProgressBar::SetMax(int Value) {
    if (FMax == Value) return;
    FMax = Value;
    if (FMin > FMax && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) FMin = FMax;
    FPosition = std::clamp(FPosition, std::min(FMin, FMax), FMax);
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETRANGE32, WPARAM(FMin), LPARAM(FMax));
}

void TProgressBar::SetPosition(int Value) {
    bool loading = ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
    // While streaming, Min and Max may come after Position: keep the value as written.
    FPosition = loading ? Value : std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETPOS, WPARAM(FPosition), 0);
}

void TProgressBar::SetStep(int Value) {
    FStep = Value;
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETSTEP, WPARAM(Value), 0);
}

void TProgressBar::StepIt() {
    if (HandleAllocated()) {
        SendMessage(Handle(), PBM_STEPIT, 0, 0);
        FPosition = Position();
        return;
    }
    int next = FPosition + FStep;
    if (next > FMax) next = FMin + (next - FMax);
    FPosition = std::clamp(next, FMin, std::max(FMin, FMax));
}

void TProgressBar::StepBy(int Delta) { SetPosition(Position() + Delta); }

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    FPosition = Position();
    RecreateWnd();
}

void TProgressBar::SetSmooth(bool Value) {
    if (FSmooth == Value) return;
    FSmooth = Value;
    FPosition = Position();
    RecreateWnd();
}

void TProgressBar::SetState(TProgressBarState Value) {
    FState = Value;
    if (HandleAllocated()) SendMessage(Handle(), PBM_SETSTATE, WPARAM(PBST_NORMAL + Value), 0);
}

static const bool gComCtrlsRegistered = (RegisterClasses({TProgressBar::StaticClass()}), true);
