// Input: mouse and keyboard events from the backend become messages when they are retrieved
// (hit testing, activation, cursors, double clicks, mouse tracking); focus, activation and
// capture.

#include "WndInternal.h"
#include "rtl/Clock.h"

#include <algorithm>
#include <cstdlib>

using namespace wm;

namespace {
// Set-1 scan codes of the keys a US keyboard has, by virtual key.
UINT ScanFromVk(UINT vk) {
    // Indexed by the letter's offset from 'A', so the string must hold exactly 26 bytes in letter
    // order. The BYTE cast keeps any byte above 0x7F from sign-extending through char.
    static const char* letters = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
    if (vk >= 'A' && vk <= 'Z') return UINT(BYTE(letters[vk - 'A']));
    // Digits are contiguous: '1' gives 0x02 and '9' gives 0x0A, and '0' follows them at 0x0B.
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    // Only F1 to F10 run contiguously from 0x3B, so F11 and F12 need their own cases below.
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return 0x1D;
    case VK_SHIFT: case VK_LSHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_NUMLOCK: return 0x45;
    case VK_SCROLL: return 0x46;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_OEM_1: return 0x27;
    case VK_OEM_PLUS: return 0x0D;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_OEM_3: return 0x29;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_6: return 0x1B;
    case VK_OEM_7: return 0x28;
    }
    // Unknown keys give 0. WinInputKey then keeps a zero scan code, and MapVirtualKey's reverse
    // search never matches code 0.
    return 0;
}

// Keys listed here get the extended bit (bit 24 of the key lParam) in CookKey even when the
// backend did not report it.
bool IsExtendedVk(UINT vk) {
    switch (vk) {
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RCONTROL: case VK_RMENU:
    case VK_DIVIDE: case VK_NUMLOCK: case VK_LWIN: case VK_RWIN: case VK_APPS:
        return true;
    }
    return false;
}

// Bit 7 of a state byte means held and bit 0 is the toggle. The toggle flips only on a press that
// was not already held, so auto-repeat downs leave it alone. For example, Caps Lock goes 0x00,
// then 0x81 on press, stays 0x81 on repeat, and becomes 0x01 on release.
void SetKey(BYTE* ks, UINT vk, bool down) {
    if (down) {
        if (!(ks[vk] & 0x80)) ks[vk] ^= 1; // toggles flip on each fresh press
        ks[vk] |= 0x80;
    } else {
        ks[vk] &= ~0x80;
    }
}

// Keeps the generic and the sided entries in step. A generic Shift, Ctrl or Alt event is mirrored
// onto the left-hand key.
void SetKeyAndGeneric(BYTE* ks, UINT vk, bool down) {
    SetKey(ks, vk, down);
    switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: SetKey(ks, VK_SHIFT, down); break;
    case VK_LCONTROL: case VK_RCONTROL: SetKey(ks, VK_CONTROL, down); break;
    case VK_LMENU: case VK_RMENU: SetKey(ks, VK_MENU, down); break;
    case VK_SHIFT: SetKey(ks, VK_LSHIFT, down); break;
    case VK_CONTROL: SetKey(ks, VK_LCONTROL, down); break;
    case VK_MENU: SetKey(ks, VK_LMENU, down); break;
    }
}

// Button 0 is left and 1 is right; any other index counts as middle.
UINT ButtonVk(int b) { return b == 0 ? VK_LBUTTON : b == 1 ? VK_RBUTTON : VK_MBUTTON; }

// Only the held bits (0x80) count; toggle bits are ignored.
WPARAM MouseKeys(const BYTE* ks) {
    WPARAM k = 0;
    if (ks[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (ks[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (ks[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (ks[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (ks[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

// Truncated to 32 bits. The double-click test subtracts these DWORDs, so the interval stays
// correct across a wrap.
DWORD Now() { return DWORD(ClockMilliseconds()); }

// Every queued event passes through here, and WakeQueue runs after the append so a waiting reader
// sees it.
void PushInput(const TInputEvent& e) {
    EnsureInit();
    TState& g = G();
    // Consecutive moves collapse into the last one, as the platform's queue does.
    if (e.Kind == TInputEvent::MouseMove && !g.Input.empty() && g.Input.back().Kind == TInputEvent::MouseMove)
        g.Input.back() = e;
    else
        g.Input.push_back(e);
    WakeQueue();
}

// The window under a screen point for mouse input: the deepest enabled window whose hit test
// is not HTTRANSPARENT.
TWnd* MouseTarget(TPoint pt, LRESULT& hit) {
    // The walk starts at the window WindowFromPoint reports and climbs Parent links. A disabled
    // ancestor anywhere above yields HTERROR with the starting window, not the disabled one.
    // WM_NCHITTEST is sent synchronously, so the window may be gone afterwards, and that case
    // yields nullptr. HTTRANSPARENT passes the point to the parent. Reaching the desktop yields
    // nullptr.
    TState& g = G();
    hit = HTNOWHERE;
    HWND h = WindowFromPoint(pt);
    TWnd* w = FromHandleQuiet(h);
    while (w && w != g.Desktop) {
        for (TWnd* p = w; p && p != g.Desktop; p = p->Parent)
            if (p->Style & WS_DISABLED) {
                hit = HTERROR;
                return w;
            }
        HWND wh = w->Handle;
        // Screen coordinates are packed as 16-bit words; negative values survive as two's
        // complement.
        hit = SendMessage(wh, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.X), WORD(pt.Y)));
        if (!FromHandleQuiet(wh)) return nullptr;
        if (hit != HTTRANSPARENT) return w;
        w = w->Parent;
    }
    return nullptr;
}

// Tracking matches only the same window in the same area: non-client tracking accepts any hit
// except HTCLIENT, and client tracking accepts only HTCLIENT.
bool TrackMatches(TWnd* w, LRESULT hit) {
    TState& g = G();
    if (g.TrackWnd != w) return false;
    bool nc = (g.TrackFlags & TME_NONCLIENT) != 0;
    return nc ? hit != HTCLIENT : hit == HTCLIENT;
}

// The leave message is posted, not sent, and tracking is cleared at once, so each leave fires only
// once.
void EndLeaveTracking() {
    TState& g = G();
    if (!g.TrackWnd || !(g.TrackFlags & TME_LEAVE)) return;
    PostMessage(g.TrackWnd->Handle, (g.TrackFlags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    g.TrackWnd = nullptr;
    g.TrackFlags = 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Entry points for the backend.
void WinInputMouseMove(int x, int y) {
    // The position is stored on arrival, ahead of any queued messages. Button and wheel events
    // take their coordinates from it, and GetCursorPos reports it.
    EnsureInit();
    G().CursorPos = {x, y};
    TInputEvent e{TInputEvent::MouseMove};
    e.X = x, e.Y = y, e.Time = Now();
    PushInput(e);
}

void WinInputMouseButton(int button, bool down) {
    EnsureInit();
    TState& g = G();
    // AsyncKeyState changes on arrival. KeyState changes only when CookMouse or CookKey retrieves
    // the event.
    SetKey(g.AsyncKeyState, ButtonVk(button), down);
    TInputEvent e{TInputEvent::MouseButton};
    e.X = g.CursorPos.X, e.Y = g.CursorPos.Y, e.Button = button, e.Down = down, e.Time = Now();
    PushInput(e);
}

void WinInputMouseWheel(int delta, bool horizontal) {
    EnsureInit();
    TInputEvent e{TInputEvent::MouseWheel};
    e.X = G().CursorPos.X, e.Y = G().CursorPos.Y, e.Delta = delta, e.Horizontal = horizontal, e.Time = Now();
    PushInput(e);
}

void WinInputKey(UINT vk, bool down, UINT scan, bool ext) {
    EnsureInit();
    // Masking keeps vk inside the 256-byte state arrays.
    vk &= 0xFF;
    SetKeyAndGeneric(G().AsyncKeyState, vk, down);
    TInputEvent e{TInputEvent::Key};
    // A zero scan from the backend is replaced by the table value.
    e.Vk = vk, e.Down = down, e.Scan = scan ? scan : ScanFromVk(vk), e.Extended = ext || IsExtendedVk(vk);
    e.Time = Now();
    PushInput(e);
}

void WinInputText(const String& text) {
    // Each character becomes its own Packet event. These leave the key state untouched and are
    // cooked into WM_KEYDOWN with VK_PACKET.
    for (Char c : text) {
        TInputEvent e{TInputEvent::Packet};
        e.Ch = c, e.Down = true, e.Time = Now();
        PushInput(e);
    }
}

// The close request travels as SC_CLOSE so the window handles it like any system close; stale
// handles are ignored.
void WinInputCloseRequest(HWND h) {
    if (IsWindow(h)) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The backend's new geometry is applied without changing z-order or activation.
void WinInputSurfaceMoved(HWND h, const TRect& r) {
    if (IsWindow(h))
        SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------------------------
// Cooking input into messages.
namespace wm {
// Returns true with out filled when there is a message to deliver. It returns false with consumed
// set when the event produces nothing. It returns false with consumed left false when the target
// vanished during a sent message or the click was eaten. With remove false it changes no state and
// sends no messages.
static bool CookMouse(const TInputEvent& e, MSG& out, bool remove, bool& consumed) {
    TState& g = G();
    TPoint pt{e.X, e.Y};
    out.time = e.Time;
    out.pt = pt;
    if (e.Kind == TInputEvent::MouseWheel) {
        // Wheel input goes to the focus, or else the active window, not the window under the
        // cursor. The key flags sit in the low word and the signed delta in the high word.
        TWnd* w = g.Focus ? g.Focus : g.Active;
        if (!w) {
            consumed = true;
            return false;
        }
        out.hwnd = w->Handle;
        out.message = e.Horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        out.wParam = MAKEWPARAM(WORD(MouseKeys(g.KeyState)), WORD(SHORT(e.Delta)));
        out.lParam = MAKELPARAM(WORD(pt.X), WORD(pt.Y));
        return true;
    }
    UINT base = e.Kind == TInputEvent::MouseMove ? WM_MOUSEMOVE
                : e.Button == 0                  ? (e.Down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                : e.Button == 1                  ? (e.Down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                                 : (e.Down ? WM_MBUTTONDOWN : WM_MBUTTONUP);
    LRESULT hit = HTCLIENT;
    TWnd* w;
    // Under capture every mouse event goes to the capture window with hit left as HTCLIENT, so
    // coordinates are client-relative even outside it.
    if (g.Capture) {
        w = g.Capture;
    } else {
        w = MouseTarget(pt, hit);
        if (!w) {
            // Even with no target, removal commits the button state so KeyState cannot keep a
            // button held.
            if (remove) {
                EndLeaveTracking();
                g.MouseWnd = nullptr;
                if (e.Kind == TInputEvent::MouseButton) SetKey(g.KeyState, ButtonVk(e.Button), e.Down);
            }
            consumed = true;
            return false;
        }
    }
    HWND h = w->Handle;
    if (hit == HTERROR) {
        if (remove) {
            // A click on a disabled window (a modal dialog's owner) only sets the cursor.
            TWnd* top = TopLevelOf(w);
            // The SHORT cast keeps the negative HTERROR value intact in the low word; the high
            // word carries the mouse message.
            SendMessage(top->Handle, WM_SETCURSOR, WPARAM(top->Handle), MAKELPARAM(WORD(SHORT(HTERROR)), WORD(base)));
            if (e.Kind == TInputEvent::MouseButton) SetKey(g.KeyState, ButtonVk(e.Button), e.Down);
        }
        consumed = true;
        return false;
    }
    bool client = hit == HTCLIENT;
    // The non-client messages sit at a fixed distance below the client ones: WM_MOUSEMOVE 0x200
    // against WM_NCMOUSEMOVE 0xA0. The same subtraction therefore turns WM_LBUTTONDOWN 0x201 into
    // WM_NCLBUTTONDOWN 0xA1.
    UINT msg = client ? base : base - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    bool isDown = e.Kind == TInputEvent::MouseButton && e.Down;
    // Non-client presses are always eligible for a double click; client presses only when the
    // class has CS_DBLCLKS. With a double-click metric of 4, each axis may differ from the last
    // click by at most 2 pixels.
    if (isDown && (!client || (w->Class->Style & CS_DBLCLKS))) {
        int dx = std::abs(pt.X - g.LastClickPos.X), dy = std::abs(pt.Y - g.LastClickPos.Y);
        if (g.LastClickWnd == w && g.LastClickMsg == msg && e.Time - g.LastClickTime <= g.DoubleClickTime &&
            dx <= Metric(SM_CXDOUBLECLK) / 2 && dy <= Metric(SM_CYDOUBLECLK) / 2)
            msg += 2; // ...DOWN -> ...DBLCLK
    }
    out.hwnd = h;
    out.message = msg;
    // Client messages carry client-relative coordinates. Non-client messages keep screen
    // coordinates and put the hit code in wParam.
    if (client) {
        TPoint o = ClientScreenOrigin(w);
        out.lParam = MAKELPARAM(WORD(pt.X - o.X), WORD(pt.Y - o.Y));
    } else {
        out.lParam = MAKELPARAM(WORD(pt.X), WORD(pt.Y));
        out.wParam = WPARAM(hit);
    }
    if (!remove) {
        if (client) {
            // A peek works on a copy with this button applied, so wParam matches what retrieval
            // would report without committing anything.
            BYTE ks[256];
            std::copy(g.KeyState, g.KeyState + 256, ks);
            if (e.Kind == TInputEvent::MouseButton) SetKey(ks, ButtonVk(e.Button), e.Down);
            out.wParam = MouseKeys(ks);
        }
        return true;
    }

    // Retrieval commits the event.
    if (e.Kind == TInputEvent::MouseButton) SetKey(g.KeyState, ButtonVk(e.Button), e.Down);
    if (client) out.wParam = MouseKeys(g.KeyState);
    if (isDown) {
        // A double click clears the record so a third press starts over as a single click. A
        // single click records window, plain message, time and point for the next comparison.
        UINT plain = client ? base : base - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        bool wasDouble = msg == plain + 2;
        if (wasDouble) {
            g.LastClickWnd = nullptr;
            g.LastClickMsg = 0;
        } else {
            g.LastClickWnd = w;
            g.LastClickMsg = msg;
            g.LastClickTime = e.Time;
            g.LastClickPos = pt;
        }
    }
    // Leaving the tracked window or crossing between its client and non-client parts.
    if (g.TrackWnd && !TrackMatches(g.Capture ? FromHandleQuiet(WindowFromPoint(pt)) : w, hit)) EndLeaveTracking();
    if (g.TrackWnd && (g.TrackFlags & TME_HOVER) && e.Kind == TInputEvent::MouseMove) {
        // Movement of more than 2 pixels from the hover origin on either axis restarts the hover
        // delay. From origin (100,100), a move to (103,100) restarts it, but (102,101) does not.
        int hw = 4, hh = 4;
        if (std::abs(pt.X - g.TrackHoverOrigin.X) > hw / 2 || std::abs(pt.Y - g.TrackHoverOrigin.Y) > hh / 2) {
            g.TrackHoverOrigin = pt;
            g.TrackHoverDue = ClockMilliseconds() + g.TrackHoverTime;
        }
    }
    // MouseHit is later read by CheckMouseTracking as the wParam of a non-client hover.
    g.MouseWnd = w;
    g.MouseHit = hit;
    // Click activation happens only without capture and only when the clicked top-level window is
    // not already active. WM_MOUSEACTIVATE goes to the clicked window itself, with the top-level
    // handle in wParam, and a return of 0 is treated as activate.
    if (isDown && !g.Capture) {
        TWnd* top = TopLevelOf(w);
        if (top != g.Active && top != g.Desktop) {
            LRESULT ma = SendMessage(h, WM_MOUSEACTIVATE, WPARAM(top->Handle), MAKELPARAM(WORD(hit), WORD(base)));
            if (!FromHandleQuiet(h)) return false;
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) {
                // A WS_EX_NOACTIVATE top-level window is not activated, but the click still goes
                // through unless eaten.
                if (!(top->ExStyle & WS_EX_NOACTIVATE)) {
                    extern bool gClickActivate;
                    // SetActiveWindow reads this flag to choose WA_CLICKACTIVE; it is true only
                    // for the span of that call.
                    gClickActivate = true;
                    SetActiveWindow(top->Handle);
                    gClickActivate = false;
                }
            }
            // An eaten click only updates the cursor and returns false without setting consumed.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) {
                SendMessage(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(WORD(hit), WORD(base)));
                return false;
            }
            if (!FromHandleQuiet(h)) return false;
        }
    }
    // The cursor is not re-queried while capture is held.
    if (!g.Capture) SendMessage(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(WORD(SHORT(hit)), WORD(base)));
    // True only if the target survived every message sent above.
    return FromHandleQuiet(h) != nullptr;
}

// Shares CookMouse's return contract. The target is the focus, or the active window when nothing
// has focus.
static bool CookKey(const TInputEvent& e, MSG& out, bool remove, bool& consumed) {
    TState& g = G();
    TWnd* w = g.Focus ? g.Focus : g.Active;
    if (e.Kind == TInputEvent::Packet) {
        if (!w) {
            consumed = true;
            return false;
        }
        // VK_PACKET goes in the low word of wParam and the character in the high word; lParam is a
        // repeat count of 1.
        out = MSG{w->Handle, WM_KEYDOWN, WPARAM(VK_PACKET) | (WPARAM(e.Ch) << 16), 1, e.Time, g.CursorPos};
        return true;
    }
    BYTE* ks = g.KeyState;
    // Read before the commit below, so it gives the previous-state bit for this event.
    bool wasDown = (ks[e.Vk] & 0x80) != 0;
    bool isAlt = e.Vk == VK_MENU || e.Vk == VK_LMENU || e.Vk == VK_RMENU;
    // Alt counts as held for its own press, not for its release.
    bool alt = isAlt ? e.Down : (ks[VK_MENU] & 0x80) != 0;
    bool ctrl = (ks[VK_CONTROL] & 0x80) != 0;
    // Without a target, removal still commits the key so modifiers cannot stay stuck.
    if (!w) {
        if (remove) SetKeyAndGeneric(ks, e.Vk, e.Down);
        consumed = true;
        return false;
    }
    // Ctrl+Alt yields plain key messages. With only an active window and no focus, every key is a
    // system key.
    bool sys = (alt && !ctrl) || e.Vk == VK_F10 || !g.Focus;
    UINT msg = e.Down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Bits 0-15 hold a repeat count of 1, bits 16-23 the scan code, bit 24 extended, bit 29
    // context, bit 30 previous state and bit 31 transition. A first Alt press with scan 0x38 gives
    // 0x20380001 as WM_SYSKEYDOWN. Releases always set bits 30 and 31.
    LPARAM lp = 1 | (LPARAM(e.Scan & 0xFF) << 16);
    if (e.Extended) lp |= LPARAM(1) << 24;
    if (alt && !ctrl) lp |= LPARAM(1) << 29;
    if (e.Down ? wasDown : true) lp |= LPARAM(1) << 30;
    if (!e.Down) lp |= LPARAM(1) << 31;
    // The value is truncated to 32 bits before it is stored in lParam.
    out = MSG{w->Handle, msg, WPARAM(e.Vk), LPARAM(std::uint32_t(lp)), e.Time, g.CursorPos};
    if (remove) SetKeyAndGeneric(ks, e.Vk, e.Down);
    return true;
}

// Clears out and consumed first, so every path starts from the same defaults. Key and Packet
// events go to CookKey; everything else goes to CookMouse.
bool CookInput(const TInputEvent& e, MSG& out, bool remove, bool& consumed) {
    out = MSG{};
    consumed = false;
    if (e.Kind == TInputEvent::Key || e.Kind == TInputEvent::Packet) return CookKey(e, out, remove, consumed);
    return CookMouse(e, out, remove, consumed);
}

// Fires the hover once its deadline passes, using the latest arrived cursor position. The hover
// flag is then cleared, so TrackMouseEvent must be called again for another. Tracking ends
// entirely unless a leave is still requested.
void CheckMouseTracking() {
    TState& g = G();
    if (!g.TrackWnd || !(g.TrackFlags & TME_HOVER)) return;
    if (ClockMilliseconds() < g.TrackHoverDue) return;
    TWnd* w = g.TrackWnd;
    bool nc = (g.TrackFlags & TME_NONCLIENT) != 0;
    TPoint p = g.CursorPos;
    LPARAM lp;
    WPARAM wp;
    if (nc) {
        lp = MAKELPARAM(WORD(p.X), WORD(p.Y));
        wp = WPARAM(g.MouseHit);
    } else {
        TPoint o = ClientScreenOrigin(w);
        lp = MAKELPARAM(WORD(p.X - o.X), WORD(p.Y - o.Y));
        wp = MouseKeys(g.KeyState);
    }
    PostMessage(w->Handle, nc ? WM_NCMOUSEHOVER : WM_MOUSEHOVER, wp, lp);
    g.TrackFlags &= ~TME_HOVER;
    if (!(g.TrackFlags & TME_LEAVE)) {
        g.TrackWnd = nullptr;
        g.TrackFlags = 0;
    }
}

// UINT64_MAX means nothing is pending, so callers can take a plain minimum with other deadlines.
UInt64 TrackingDue() {
    TState& g = G();
    return (g.TrackWnd && (g.TrackFlags & TME_HOVER)) ? g.TrackHoverDue : UINT64_MAX;
}

// Clears every input-state pointer to w without sending any message, so none of them keeps
// pointing at w.
void ForgetWindowInput(TWnd* w) {
    TState& g = G();
    if (g.Focus == w) g.Focus = nullptr;
    if (g.Active == w) g.Active = nullptr;
    if (g.Capture == w) g.Capture = nullptr;
    if (g.TrackWnd == w) {
        g.TrackWnd = nullptr;
        g.TrackFlags = 0;
    }
    if (g.LastClickWnd == w) g.LastClickWnd = nullptr;
    if (g.MouseWnd == w) g.MouseWnd = nullptr;
}

// Set only by CookMouse around its SetActiveWindow call.
bool gClickActivate = false;
} // namespace wm

// ---------------------------------------------------------------------------------------------
// Keyboard state.
SHORT GetKeyState(int vk) {
    // A held key gives a negative result (high bits set) and the toggle lands in bit 0; byte 0x81
    // becomes 0xFF81. This reads the state committed at retrieval, unlike GetAsyncKeyState.
    BYTE s = G().KeyState[vk & 0xFF];
    return SHORT(((s & 0x80) ? 0xFF80 : 0) | (s & 1));
}

SHORT GetAsyncKeyState(int vk) { return (G().AsyncKeyState[vk & 0xFF] & 0x80) ? SHORT(0x8000) : 0; }

BOOL GetKeyboardState(BYTE* ks) {
    if (!ks) return FALSE;
    // Exactly 256 bytes are written, so the caller's buffer must hold that many.
    std::copy(G().KeyState, G().KeyState + 256, ks);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* ks) {
    if (!ks) return FALSE;
    // Replaces only the retrieval-time state; the arrival-time async state is untouched.
    std::copy(ks, ks + 256, G().KeyState);
    return TRUE;
}

UINT MapVirtualKey(UINT code, UINT type) {
    switch (type) {
    case MAPVK_VK_TO_VSC: return ScanFromVk(code);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
        // Ascending search returns the lowest matching key, so scan 0x2A yields VK_SHIFT (0x10)
        // before VK_LSHIFT.
        for (UINT vk = 1; vk < 256; ++vk)
            if (ScanFromVk(vk) == code && code) {
                if (type == MAPVK_VSC_TO_VK && (vk == VK_LSHIFT || vk == VK_LCONTROL || vk == VK_LMENU)) continue;
                return vk;
            }
        return 0;
    case MAPVK_VK_TO_CHAR: {
        // Translates with an empty key state and returns lowercase letters as uppercase by
        // subtracting 32. Results that are not a single character give 0.
        BYTE ks[256] = {};
        Char c[2];
        if (ToUnicode(code, 0, ks, c, 2, 0) == 1) return c[0] >= u'a' && c[0] <= u'z' ? UINT(c[0] - 32) : UINT(c[0]);
        return 0;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Focus and activation.
static HWND SetFocusInternal(TWnd* w) {
    // Focus is stored before either message, so handlers already see the new focus. WM_SETFOCUS is
    // skipped if a WM_KILLFOCUS handler moved focus elsewhere.
    TState& g = G();
    TWnd* prev = g.Focus;
    if (prev == w) return prev ? prev->Handle : nullptr;
    HWND prevH = prev ? prev->Handle : nullptr;
    HWND h = w ? w->Handle : nullptr;
    g.Focus = w;
    if (prevH && IsWindow(prevH)) SendMessage(prevH, WM_KILLFOCUS, WPARAM(h), 0);
    if (h && g.Focus == w && IsWindow(h)) SendMessage(h, WM_SETFOCUS, WPARAM(prevH), 0);
    return prevH;
}

// A null handle clears focus. Desktop, unknown and minimized windows are refused. A window in an
// inactive top-level first activates that top-level; activation may already have focused w, in
// which case the earlier focus is returned. If activation failed or w died, the result is null.
HWND SetFocus(HWND h) {
    EnsureInit();
    TState& g = G();
    TWnd* w = nullptr;
    if (h) {
        w = FromHandle(h);
        if (!w || w == g.Desktop) return nullptr;
        if (w->Style & WS_MINIMIZE) return nullptr;
        TWnd* top = TopLevelOf(w);
        if (top != g.Active) {
            HWND prev = g.Focus ? g.Focus->Handle : nullptr;
            SetActiveWindow(top->Handle);
            if (g.Active != top || !IsWindow(h)) return nullptr;
            if (g.Focus == w) return prev;
        }
    }
    return SetFocusInternal(w);
}

HWND GetFocus() { return G().Focus ? G().Focus->Handle : nullptr; }

// A child handle is resolved to its top-level window. Active is updated before the old window is
// told, and after each sent message the code checks that w is still active, returning early if a
// handler changed it. The previous window's focus is saved in LastFocus.
HWND SetActiveWindow(HWND h) {
    EnsureInit();
    TState& g = G();
    TWnd* w = nullptr;
    if (h) {
        w = FromHandle(h);
        if (!w) return nullptr;
        w = TopLevelOf(w);
        if (w == g.Desktop) return nullptr;
    }
    TWnd* prev = g.Active;
    HWND prevH = prev ? prev->Handle : nullptr;
    if (w == prev) return prevH;
    HWND wh = w ? w->Handle : nullptr;
    bool click = gClickActivate;
    if (w) {
        // SWP_NOACTIVATE keeps the raise from re-entering activation.
        SetWindowPosInternal(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!IsWindow(wh)) return nullptr;
    }
    g.Active = w;
    if (prev && IsWindow(prevH)) {
        if (g.Focus && TopLevelOf(g.Focus) == prev) prev->LastFocus = g.Focus->Handle;
        SendMessage(prevH, WM_NCACTIVATE, FALSE, 0);
        if (IsWindow(prevH))
            SendMessage(prevH, WM_ACTIVATE, MAKEWPARAM(WORD(WA_INACTIVE), WORD((prev->Style & WS_MINIMIZE) ? 1 : 0)),
                        LPARAM(wh));
    }
    if (g.Active != w) return prevH;
    // WM_ACTIVATEAPP is sent only when going from no active window to one, or the reverse. Handles
    // are copied first because handlers may change the child list.
    if (!prev || !w) {
        // The application as a whole gains or loses activation.
        std::vector<HWND> tops;
        for (TWnd* t : g.Desktop->Children) tops.push_back(t->Handle);
        for (HWND t : tops)
            if (IsWindow(t)) SendMessage(t, WM_ACTIVATEAPP, w ? TRUE : FALSE, LPARAM(g.UIThread));
    }
    if (!w) {
        if (g.Focus) SetFocusInternal(nullptr);
        return prevH;
    }
    if (!IsWindow(wh) || g.Active != w) return prevH;
    SendMessage(wh, WM_NCACTIVATE, TRUE, 0);
    if (IsWindow(wh) && g.Active == w)
        SendMessage(wh, WM_ACTIVATE,
                    MAKEWPARAM(WORD(click ? WA_CLICKACTIVE : WA_ACTIVE), WORD((w->Style & WS_MINIMIZE) ? 1 : 0)),
                    LPARAM(prevH));
    if (!IsWindow(wh) || g.Active != w) return prevH;
    // The root owner records w as its last active popup.
    TWnd* root = w;
    while (root->Owner) root = root->Owner;
    root->LastActivePopup = w;
    // Focus goes to the top-level itself unless it already lies inside w.
    if (!g.Focus || TopLevelOf(g.Focus) != w) SetFocusInternal(w);
    return prevH;
}

HWND GetActiveWindow() { return G().Active ? G().Active->Handle : nullptr; }
// Only activates; it returns TRUE for any valid window.
BOOL SetForegroundWindow(HWND h) {
    if (!IsWindow(h)) return FALSE;
    SetActiveWindow(h);
    return TRUE;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }

// ---------------------------------------------------------------------------------------------
// Capture.
HWND SetCapture(HWND h) {
    // Re-capturing the same window sends nothing. Otherwise the previous holder gets
    // WM_CAPTURECHANGED, after the change, with the new handle in lParam.
    TState& g = G();
    TWnd* w = FromHandle(h);
    if (!w) return nullptr;
    TWnd* prev = g.Capture;
    HWND prevH = prev ? prev->Handle : nullptr;
    g.Capture = w;
    if (prev && prev != w) SendMessage(prevH, WM_CAPTURECHANGED, 0, LPARAM(h));
    return prevH;
}

// Always TRUE; the old holder is told with lParam 0.
BOOL ReleaseCapture() {
    TState& g = G();
    TWnd* prev = g.Capture;
    if (!prev) return TRUE;
    g.Capture = nullptr;
    SendMessage(prev->Handle, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return G().Capture ? G().Capture->Handle : nullptr; }

// ---------------------------------------------------------------------------------------------
// Cursors.
namespace {
// A cursor handle is the address of an entry here, which lets GetCursorId recover the id by range
// check.
const unsigned kCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                               32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
constexpr std::size_t kCursorCount = sizeof kCursorIds / sizeof kCursorIds[0];
} // namespace

HCURSOR LoadCursor(HINSTANCE, LPCWSTR name) {
    // Only integer resource names are accepted; string names give nullptr.
    if (!IS_INTRESOURCE(name)) return nullptr;
    unsigned id = unsigned(std::uintptr_t(name));
    for (std::size_t i = 0; i < kCursorCount; ++i)
        if (kCursorIds[i] == id) return reinterpret_cast<HCURSOR>(const_cast<unsigned*>(&kCursorIds[i]));
    return nullptr;
}

UINT GetCursorId(HCURSOR h) {
    auto p = reinterpret_cast<const unsigned*>(h);
    // Any handle not pointing into the table gives 0.
    if (p >= kCursorIds && p < kCursorIds + kCursorCount) return *p;
    return 0;
}

HCURSOR SetCursor(HCURSOR h) {
    TState& g = G();
    HCURSOR prev = g.Cursor;
    if (prev != h) {
        g.Cursor = h;
        // The backend hears only of real changes, and gets 0 while the show count is negative.
        if (g.Backend && g.Backend->SetCursor) g.Backend->SetCursor(g.CursorShowCount >= 0 ? GetCursorId(h) : 0);
    }
    return prev;
}

HCURSOR GetCursor() { return G().Cursor; }

int ShowCursor(BOOL show) {
    TState& g = G();
    // The cursor is visible while the count is at least 0; every call pushes the current state to
    // the backend.
    g.CursorShowCount += show ? 1 : -1;
    if (g.Backend && g.Backend->SetCursor) g.Backend->SetCursor(g.CursorShowCount >= 0 ? GetCursorId(g.Cursor) : 0);
    return g.CursorShowCount;
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    *p = G().CursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Goes through the backend path, so a move event is queued and the position updates at once.
    WinInputMouseMove(x, y);
    return TRUE;
}

UINT GetDoubleClickTime() { return G().DoubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
    // Zero restores the 500 ms default.
    G().DoubleClickTime = ms ? ms : 500;
    return TRUE;
}

BOOL SwapMouseButton(BOOL) { return FALSE; }

// Does not wait for input. If the queue runs out or the button comes up first, the answer is
// FALSE. Because moves coalesce, only the last move before each button event is seen. With
// SM_CXDRAG of 4, a horizontal offset above 2 counts.
BOOL DragDetect(HWND, POINT pt) {
    // Looks ahead in the queued input: a move beyond the drag box before the button comes up.
    for (auto& e : G().Input) {
        if (e.Kind == TInputEvent::MouseButton && !e.Down) return FALSE;
        if (e.Kind == TInputEvent::MouseMove &&
            (std::abs(e.X - pt.X) > Metric(SM_CXDRAG) / 2 || std::abs(e.Y - pt.Y) > Metric(SM_CYDRAG) / 2))
            return TRUE;
    }
    return FALSE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* t) {
    TState& g = G();
    // Rejects a null pointer or the wrong cbSize. A query reports the current tracking and changes
    // nothing.
    if (!t || t->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    if (t->dwFlags & TME_QUERY) {
        t->dwFlags = g.TrackWnd ? g.TrackFlags : 0;
        t->hwndTrack = g.TrackWnd ? g.TrackWnd->Handle : nullptr;
        t->dwHoverTime = g.TrackHoverTime;
        return TRUE;
    }
    TWnd* w = FromHandle(t->hwndTrack);
    if (!w) return FALSE;
    if (t->dwFlags & TME_CANCEL) {
        if (g.TrackWnd == w) {
            // Cancel clears only the requested bits, and only for the tracked window; tracking
            // ends when neither hover nor leave remains.
            g.TrackFlags &= ~(t->dwFlags & (TME_HOVER | TME_LEAVE));
            if (!(g.TrackFlags & (TME_HOVER | TME_LEAVE))) {
                g.TrackWnd = nullptr;
                g.TrackFlags = 0;
            }
        }
        return TRUE;
    }
    bool nc = (t->dwFlags & TME_NONCLIENT) != 0;
    LRESULT hit = HTNOWHERE;
    TWnd* under = MouseTarget(g.CursorPos, hit);
    bool inside = under == w && (nc ? hit != HTCLIENT : hit == HTCLIENT);
    // A window the cursor is not in gets its leave posted at once and is not tracked.
    if (!inside) {
        if (t->dwFlags & TME_LEAVE) PostMessage(w->Handle, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // Switching windows drops the old flags. Calls for the same window accumulate, so separate
    // hover and leave requests combine.
    if (g.TrackWnd != w) g.TrackFlags = 0;
    g.TrackWnd = w;
    g.TrackFlags |= t->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
    if (t->dwFlags & TME_HOVER) {
        // HOVER_DEFAULT means 400 ms. The deadline and the origin for the movement test start from
        // now and the current position.
        g.TrackHoverTime = t->dwHoverTime == HOVER_DEFAULT ? 400 : t->dwHoverTime;
        g.TrackHoverDue = ClockMilliseconds() + g.TrackHoverTime;
        g.TrackHoverOrigin = g.CursorPos;
    }
    return TRUE;
}
