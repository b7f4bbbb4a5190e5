#include "core/QOZDwmApi.h"

// This desktop has no compositor that renders window frames: composition is off and a window's
// rendering policy cannot be set.
Integer QOZDwmEnabled = 0;
bool QOZWndDwmDisable(HWND) { return false; }
bool QOZWndDwmEnable(HWND) { return false; }
bool QOZWndIsDwmEnabled(HWND) { return false; }
