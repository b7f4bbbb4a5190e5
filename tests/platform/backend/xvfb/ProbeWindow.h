#pragma once
// The window that the real-display test looks at: a captioned top-level window whose client
// area is a known colour with a red square and a line of text. A click sets its title to
// "Probe clicked", typed characters to "Probe typed <text>"; these, its client size changes and
// the application's activation changes are also written, one line each, to a log file when one is given. A right click opens a
// popup (a drop-down's kind of window) of ProbePopupFill just below and right of the pointer.

#include "win/Windows.h"

inline constexpr COLORREF ProbeFill = RGB(0x30, 0x90, 0x60);
inline constexpr COLORREF ProbeSquare = RGB(0xE0, 0x20, 0x20);
inline constexpr COLORREF ProbePopupFill = RGB(0xF0, 0xC0, 0x10);
inline constexpr int ProbeWidth = 320, ProbeHeight = 200;

// Creates (hidden) the probe window at a screen position.
HWND CreateProbeWindow(int X, int Y, const char* LogFile);
