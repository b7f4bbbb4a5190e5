#pragma once
// Drives the headless backend the way a user would: every action goes through the same input
// path as real events, then the queue is processed. Time moves only through AdvanceTime.
// Two clicks less than the double-click time apart (in virtual time) are a double click.

#include "backend/Headless.h"

enum TDriverShift : unsigned { dsShift = 1, dsCtrl = 2, dsAlt = 4 };

class TTestDriver {
public:
    explicit TTestDriver(THeadlessBackend& Backend) : FBackend(Backend) {}

    // Pointer positions: screen coordinates, or client coordinates of a window.
    void MoveTo(int X, int Y);
    void MoveTo(HWND Wnd, int X, int Y);
    void Press(int Button = 0);
    void Release(int Button = 0);
    void Click(HWND Wnd, int X, int Y, int Button = 0);
    void DoubleClick(HWND Wnd, int X, int Y, int Button = 0);
    // Press at From, move in Steps to To, release; all queued before processing, so modal
    // loops (moving, sizing, scroll bars) see the whole gesture.
    void Drag(HWND Wnd, TPoint From, TPoint To, int Steps = 4, int Button = 0);
    void Wheel(int Delta);

    void KeyDown(UINT Vk);
    void KeyUp(UINT Vk);
    void KeyPress(UINT Vk, unsigned Shift = 0);
    // Characters a US keyboard has are typed as keys (with Shift where needed); others arrive
    // as text input.
    void TypeText(const String& Text);

    // Moves the virtual clock forward, stopping at each due time in order so timers fire when
    // they are due.
    void AdvanceTime(UInt64 Ms);
    void ProcessMessages() { WinProcessPending(FDispatch); }
    // Replaces DispatchMessage for this driver's processing (tests that log dispatching).
    void SetDispatch(LRESULT (*Dispatch)(const MSG*)) { FDispatch = Dispatch; }

private:
    LRESULT (*FDispatch)(const MSG*) = nullptr;
    TPoint ToScreen(HWND Wnd, int X, int Y);
    THeadlessBackend& FBackend;
};
