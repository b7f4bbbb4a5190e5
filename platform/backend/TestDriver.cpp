/*
 * Turns test actions into synthetic input on the headless backend's input path. Each action queues
 * all its mouse, key or text events through the WinInput functions, then calls ProcessMessages
 * once, so a whole gesture is queued before any of it is dispatched. Client coordinates pass
 * through ToScreen first. AdvanceTime is the only method that moves the virtual clock, stepping
 * from one due time to the next.
 */
#include "backend/TestDriver.h"

TPoint TTestDriver::ToScreen(HWND w, int x, int y) {
    POINT p{x, y};
    // A null window means the coordinates are already screen coordinates and are returned
    // unchanged.
    if (w) ClientToScreen(w, &p);
    return p;
}

void TTestDriver::MoveTo(int x, int y) {
    WinInputMouseMove(x, y);
    ProcessMessages();
}

void TTestDriver::MoveTo(HWND w, int x, int y) {
    TPoint p = ToScreen(w, x, y);
    MoveTo(p.X, p.Y);
}

void TTestDriver::Press(int b) {
    WinInputMouseButton(b, true);
    ProcessMessages();
}

void TTestDriver::Release(int b) {
    WinInputMouseButton(b, false);
    ProcessMessages();
}

void TTestDriver::Click(HWND w, int x, int y, int b) {
    TPoint p = ToScreen(w, x, y);
    WinInputMouseMove(p.X, p.Y);
    WinInputMouseButton(b, true);
    WinInputMouseButton(b, false);
    ProcessMessages();
}

void TTestDriver::DoubleClick(HWND w, int x, int y, int b) {
    TPoint p = ToScreen(w, x, y);
    WinInputMouseMove(p.X, p.Y);
    for (int i = 0; i < 2; ++i) {
        WinInputMouseButton(b, true);
        WinInputMouseButton(b, false);
    }
    ProcessMessages();
}

void TTestDriver::Drag(HWND w, TPoint from, TPoint to, int steps, int b) {
    TPoint a = ToScreen(w, from.X, from.Y), z = ToScreen(w, to.X, to.Y);
    WinInputMouseMove(a.X, a.Y);
    WinInputMouseButton(b, true);
    // Zero or negative steps become one move straight to the end point.
    steps = steps < 1 ? 1 : steps;
    // Consecutive moves still waiting in the queue collapse into the last, as on the platform.
    for (int i = 1; i <= steps; ++i)
        WinInputMouseMove(a.X + (z.X - a.X) * i / steps, a.Y + (z.Y - a.Y) * i / steps);
    WinInputMouseButton(b, false);
    ProcessMessages();
}

void TTestDriver::Wheel(int delta) {
    WinInputMouseWheel(delta);
    ProcessMessages();
}

void TTestDriver::KeyDown(UINT vk) {
    WinInputKey(vk, true);
    ProcessMessages();
}

void TTestDriver::KeyUp(UINT vk) {
    WinInputKey(vk, false);
    ProcessMessages();
}

// Modifiers go down in the order Ctrl, Alt, Shift and come up in reverse, so the key sees all
// requested modifiers held.
void TTestDriver::KeyPress(UINT vk, unsigned shift) {
    if (shift & dsCtrl) WinInputKey(VK_CONTROL, true);
    if (shift & dsAlt) WinInputKey(VK_MENU, true);
    if (shift & dsShift) WinInputKey(VK_SHIFT, true);
    WinInputKey(vk, true);
    WinInputKey(vk, false);
    if (shift & dsShift) WinInputKey(VK_SHIFT, false);
    if (shift & dsAlt) WinInputKey(VK_MENU, false);
    if (shift & dsCtrl) WinInputKey(VK_CONTROL, false);
    ProcessMessages();
}

void TTestDriver::TypeText(const String& text) {
    for (Char c : text) {
        SHORT k = VkKeyScan(c);
        // VkKeyScan returns -1 when no key makes the character; 0x600 means Ctrl or Alt would be
        // needed. Either way the character is sent as text instead.
        if (k == -1 || (k & 0x600)) {
            WinInputText(String(1, c));
            continue;
        }
        // Bit 0x100 asks for Shift; the low byte is the virtual key.
        bool shift = k & 0x100;
        if (shift) WinInputKey(VK_SHIFT, true);
        WinInputKey(UINT(k & 0xFF), true);
        WinInputKey(UINT(k & 0xFF), false);
        if (shift) WinInputKey(VK_SHIFT, false);
    }
    ProcessMessages();
}

void TTestDriver::AdvanceTime(UInt64 ms) {
    TVirtualClock* clock = FBackend.Clock();
    ProcessMessages();
    // Without a virtual clock, time cannot move, so only the pending queue is processed.
    if (!clock) return;
    UInt64 target = ClockMilliseconds() + ms;
    // The guard caps the number of due-time steps, so a timer that keeps rescheduling cannot hang
    // the test.
    for (int guard = 0; guard < 1000000; ++guard) {
        UInt64 next = WinNextDueTime();
        UInt64 now = ClockMilliseconds();
        if (next > target) break;
        if (next > now) clock->AdvanceMilliseconds(next - now);
        ProcessMessages();
        if (WinNextDueTime() <= now && next <= now) break; // nothing retrieves it: do not spin
    }
    UInt64 now = ClockMilliseconds();
    // Advances the rest of the way, so the clock ends exactly Ms after the start.
    if (target > now) clock->AdvanceMilliseconds(target - now);
    ProcessMessages();
}
