/*
 * Implements the probe window. ProbeProc paints the client area, logs clicks, typed characters,
 * size and activation changes and destruction, and mirrors clicks and typing in the title. A right
 * click goes through OpenPopup, which registers its class until registration succeeds and shows an
 * unactivated topmost popup. CreateProbeWindow resets the shared log path and typed text before
 * creating the window. WM_DESTROY posts the quit message that ends the caller's message loop.
 */
#include "ProbeWindow.h"

#include <cstdio>
#include <string>

namespace {
std::string gLog;
String gTyped;

void Log(const std::string& line) {
    // An empty path switches logging off. The file is opened and closed for each line, so a reader
    // polling it sees every event as soon as it is logged.
    if (gLog.empty()) return;
    if (FILE* f = std::fopen(gLog.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

LRESULT PopupProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        HBRUSH fill = CreateSolidBrush(ProbePopupFill);
        FillRect(dc, &r, fill);
        DeleteObject(fill);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}

void OpenPopup(HWND owner, POINT at) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = &PopupProc;
        wc.lpszClassName = u"QozProbePopup";
        registered = RegisterClass(&wc) != 0;
    }
    HWND p = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"QozProbePopup", u"Probe popup", WS_POPUP | WS_BORDER,
                            at.X, at.Y, 60, 40, owner, nullptr, nullptr, nullptr);
    ShowWindow(p, SW_SHOWNOACTIVATE);
    Log("popup " + std::to_string(at.X) + " " + std::to_string(at.Y));
}

LRESULT ProbeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // Returning 1 skips erasing, since WM_PAINT fills the whole client rectangle itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        HBRUSH fill = CreateSolidBrush(ProbeFill), square = CreateSolidBrush(ProbeSquare);
        FillRect(dc, &r, fill);
        RECT s{10, 10, 50, 50};
        FillRect(dc, &s, square);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        TextOut(dc, 60, 20, u"Probe text", 10);
        DeleteObject(fill);
        DeleteObject(square);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_ACTIVATEAPP:
        Log("activateapp " + std::to_string(wp ? 1 : 0));
        break;
    case WM_SIZE:
        Log("size " + std::to_string(LOWORD(lp)) + " " + std::to_string(HIWORD(lp)));
        return 0;
    case WM_LBUTTONDOWN:
        // The low word of lp is x and the high word is y. Casting to short keeps them signed, so
        // 0xFFFB reads as -5.
        Log("click " + std::to_string(short(LOWORD(lp))) + " " + std::to_string(short(HIWORD(lp))));
        SetWindowText(w, u"Probe clicked");
        return 0;
    case WM_RBUTTONDOWN: {
        // CreateWindowEx takes screen coordinates for a popup. A click at client (150, 60) with
        // the client origin at screen (X, Y) therefore opens the popup at (X+155, Y+65).
        POINT p{short(LOWORD(lp)) + 5, short(HIWORD(lp)) + 5};
        ClientToScreen(w, &p);
        OpenPopup(w, p);
        return 0;
    }
    case WM_CHAR:
        gTyped += Char(wp);
        Log("char " + std::to_string(unsigned(wp)));
        // The title holds every character typed since CreateProbeWindow cleared gTyped.
        SetWindowText(w, (u"Probe typed " + gTyped).c_str());
        return 0;
    case WM_TIMER:
        // A test that lost track of this program must not leave it running.
        DestroyWindow(w);
        return 0;
    case WM_DESTROY:
        Log("destroy");
        // GetMessage then returns 0, which ends the message loop.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}
} // namespace

HWND CreateProbeWindow(int x, int y, const char* logFile) {
    // A null log file leaves the path empty, so Log writes nothing.
    gLog = logFile ? logFile : "";
    gTyped.clear();
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        // These styles make any resize repaint the whole client area, not only the newly exposed
        // strip.
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &ProbeProc;
        wc.lpszClassName = u"QozProbe";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindowEx(0, u"QozProbe", u"Probe", WS_OVERLAPPEDWINDOW, x, y, ProbeWidth, ProbeHeight, nullptr,
                          nullptr, nullptr, nullptr);
}
