#pragma once
// The display driver of the window manager: what a backend (headless, SDL2) provides, and the
// entry points through which it hands input to the window manager. A backend fills a
// TWinBackend table and installs it with SetWinBackend; the window manager never links one.

#include "win/WinUser.h"

#include <cstdint>

struct TWinBackend {
    const char* Name;
    // The screen (the desktop window's size).
    TSize (*ScreenSize)();
    // Top-level surfaces: one per top-level window; the returned cookie identifies it.
    void* (*CreateSurface)(HWND Wnd, const TRect& ScreenRect, DWORD Style, DWORD ExStyle);
    void (*DestroySurface)(void* Surface);
    void (*ShowSurface)(void* Surface, bool Show);
    void (*MoveSurface)(void* Surface, const TRect& ScreenRect);
    // Copies Rect (window coordinates) of the window's back buffer to the screen.
    void (*Present)(void* Surface, const std::uint32_t* Bits, int Stride, int Width, int Height,
                    const TRect& Rect);
    // Waits at most TimeoutMs (-1: no limit) for events, feeding them through the WinInput*
    // functions. Returns false when nothing can ever arrive (a scripted headless session
    // has run out), which ends modal loops. May be null: the window manager then waits on
    // its own queue.
    bool (*WaitEvents)(int TimeoutMs);
    // Interrupts WaitEvents from any thread.
    void (*Wake)();
    // The cursor shape: a standard IDC_ id (32512...) or 0 for none.
    void (*SetCursor)(unsigned CursorId);
    // The desktop clipboard's text; false where the backend has none (the clipboard then stays
    // process-local).
    bool (*SetClipboardText)(const String& Text);
    bool (*GetClipboardText)(String& Text);
    // Audio: plays a RIFF WAVE image (copied); null data stops. MessageBeep uses Beep.
    bool (*PlaySoundData)(const void* Data, std::size_t Size, bool Loop);
    void (*Beep)(UINT Type);
    // Optional. Fetches what the desktop has delivered without waiting (PeekMessage calls it,
    // so loops that only peek still see input). Must tolerate being re-entered.
    void (*PollEvents)();
    // Optional. The number of audio output devices (waveOutGetNumDevs); null: none.
    unsigned (*AudioDeviceCount)();
    // True when printable characters arrive as text input (WinInputText) rather than being
    // derived from keys: TranslateMessage then makes characters only for control keys
    // (Enter, Tab, Backspace, Escape, Ctrl combinations) and for Alt combinations.
    bool TextInputSeparate;
};

void SetWinBackend(const TWinBackend* Backend);
const TWinBackend* GetWinBackend();

// Input from the backend, in screen coordinates. Buttons: 0 left, 1 right, 2 middle.
void WinInputMouseMove(int X, int Y);
void WinInputMouseButton(int Button, bool Down);
void WinInputMouseWheel(int Delta, bool Horizontal = false);
// A key by virtual-key code; the scan code is derived when 0.
void WinInputKey(UINT VirtualKey, bool Down, UINT ScanCode = 0, bool Extended = false);
// Text that no key produces (composed characters): each character arrives as VK_PACKET
// and TranslateMessage turns it into WM_CHAR. Characters of keys already passed to
// WinInputKey come from TranslateMessage and must not be passed here again.
void WinInputText(const String& Text);
// The desktop asks a top-level window to close (WM_SYSCOMMAND SC_CLOSE), or moved it.
void WinInputCloseRequest(HWND Wnd);
void WinInputSurfaceMoved(HWND Wnd, const TRect& ScreenRect);

// The back buffer of a top-level window (null for others).
struct TBackBufferView {
    const std::uint32_t* Bits;
    int Stride; // bytes
    int Width;
    int Height;
};
bool GetWindowBackBuffer(HWND Wnd, TBackBufferView& View);

// The earliest time (clock milliseconds) at which a timer, the caret or a hover check is due;
// UINT64_MAX when none. The test driver advances a virtual clock from one such time to the next.
UInt64 WinNextDueTime();
// Runs the user-interface thread until its queue is empty (no waiting): posted messages,
// input, paints and due timers, then presents what was painted. Dispatch, when given, stands
// in for DispatchMessage (tests that tell posted messages from sent ones).
void WinProcessPending(LRESULT (*Dispatch)(const MSG*) = nullptr);
// Destroys every window and clears queues, input state, capture, focus, timers and the
// clipboard; a test backend calls it between tests.
void WinResetState();
