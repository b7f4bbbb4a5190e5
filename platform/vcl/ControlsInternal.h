#pragma once
// What the control units share with each other and with the forms unit, but not with users.

#include "vcl/Controls.h"

namespace qoz_controls {
extern TControl* gMouseControl;
extern TControl* gCaptureControl;
void SetMouseControl(TControl* Control);
const Char* ControlPropName();

// Lends a window's paint DC to a control's canvas for the length of one Paint call.
class TCanvasPaintScope {
public:
    TCanvasPaintScope(TControlCanvas* Canvas, HDC DC) : FCanvas(Canvas) {
        FCanvas->FreeHandle();
        FCanvas->Lock();
        FCanvas->SetHandle(DC);
    }
    ~TCanvasPaintScope() {
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
    }
    TCanvasPaintScope(const TCanvasPaintScope&) = delete;
    TCanvasPaintScope& operator=(const TCanvasPaintScope&) = delete;

private:
    TControlCanvas* FCanvas;
};
} // namespace qoz_controls

namespace qoz_forms_hooks {
// The application watches mouse moves over controls for its hints.
extern void (*HintMouseMessage)(TControl* Control, TMessage& Message);
} // namespace qoz_forms_hooks
