#pragma once
// Common controls on the platform's common-control window classes.

#include "vcl/Controls.h"

enum TProgressBarOrientation { pbHorizontal, pbVertical };
REGISTER_ENUM(TProgressBarOrientation, pbHorizontal, pbVertical)
enum TProgressBarState { pbsNormal, pbsError, pbsPaused };
REGISTER_ENUM(TProgressBarState, pbsNormal, pbsError, pbsPaused)

class TProgressBar : public TWinControl {
    DECLARE_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* AOwner);
    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    int Position() const;
    void SetPosition(int Value);
    int Step() const { return FStep; }
    void SetStep(int Value);
    void StepIt();
    void StepBy(int Delta);
    TProgressBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation Value);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Value);
    TProgressBarState State() const { return FState; }
    void SetState(TProgressBarState Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
    TProgressBarOrientation FOrientation = pbHorizontal;
    bool FSmooth = false;
    TProgressBarState FState = pbsNormal;
};
