#pragma once
// The desktop compositor's non-client rendering of a window.

#include "win/WinTypes.h"

// Whether desktop composition was on at start: 0 or -1.
extern Integer QOZDwmEnabled;
bool QOZWndDwmDisable(HWND Wnd);
bool QOZWndDwmEnable(HWND Wnd);
bool QOZWndIsDwmEnabled(HWND Wnd);
