#pragma once
// What the control units share with each other and with the forms unit, but not with users.

#include "vcl/Controls.h"

namespace qoz_controls {
extern TControl* gMouseControl;
extern TControl* gCaptureControl;
void SetMouseControl(TControl* Control);
const Char* ControlPropName();
} // namespace qoz_controls

namespace qoz_forms_hooks {
// The application watches mouse moves over controls for its hints.
extern void (*HintMouseMessage)(TControl* Control, TMessage& Message);
} // namespace qoz_forms_hooks
