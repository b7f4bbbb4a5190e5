#pragma once
// Shared by the system window classes: their state object's lifetime and the paint message.
// Internal to platform/win.

#include "win/WinGdi.h"
#include "win/WinUser.h"

namespace wc {

// A class keeps its state object in the window's first extra bytes: made on WM_NCCREATE and freed
// on WM_NCDESTROY. Answers true, with Result set, when Msg was one of the two.
template <class TState> bool StateLifetime(HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT& Result) {
    if (msg == WM_NCCREATE) {
        SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(new TState));
    } else if (msg == WM_NCDESTROY) {
        delete reinterpret_cast<TState*>(GetWindowLongPtr(h, 0));
        SetWindowLongPtr(h, 0, 0);
    } else {
        return false;
    }
    Result = DefWindowProc(h, msg, w, l);
    return true;
}

// WM_PAINT through Paint: a subclassing owner that already began painting hands its DC in wParam.
inline LRESULT PaintMessage(HWND h, WPARAM w, void (*Paint)(HWND, HDC)) {
    if (w) {
        Paint(h, reinterpret_cast<HDC>(w));
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    Paint(h, dc);
    EndPaint(h, &ps);
    return 0;
}

// Registers one of the system window classes: global, a pointer of window extra bytes for its
// state object, the arrow cursor unless told otherwise; a class already registered stays.
inline void RegisterSystemClass(LPCWSTR Name, WNDPROC Proc, UINT Style, LPCWSTR Cursor = IDC_ARROW) {
    WNDCLASSEXW wc{};
    if (GetClassInfoEx(nullptr, Name, &wc)) return;
    wc = {};
    wc.cbSize = sizeof wc;
    wc.style = Style | CS_GLOBALCLASS;
    wc.lpfnWndProc = Proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursor(nullptr, Cursor);
    wc.lpszClassName = Name;
    RegisterClassEx(&wc);
}

} // namespace wc
