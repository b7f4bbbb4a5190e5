// The SDL2 backend. Every top-level window of the window manager is a borderless SDL window of
// the same screen rectangle; the window manager paints the whole window (caption and borders
// included) into its back buffer, and what it marks dirty is copied into a streaming texture.
// SDL's events are turned into the window manager's input on the user-interface thread.

#include "backend/SdlBackend.h"
#include "win/Backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

struct TSdlSurface {
    HWND Wnd = nullptr;
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int TexWidth = 0, TexHeight = 0;
    TRect Rect;         // where the window manager wants it
    bool Popup = false; // never takes the keyboard focus by itself
    std::string Title;
    // Geometry this side asked the desktop for; the desktop's echoes of it are not fed back.
    std::deque<TRect> Requested;
};

struct TSdlState {
    TWinBackend Table{};
    std::vector<TSdlSurface*> Surfaces;
    Uint32 WakeEvent = 0;
    std::string ClipboardSet; // the text this program last gave the desktop
    std::atomic<bool> WakePending{false};
    int Pumping = 0;
    bool InHitTest = false;
    unsigned Buttons = 0; // held mouse buttons (bit per button)
    bool AltGrDown = false;
    bool FocusLost = false; // one of the windows lost the keyboard during this batch of events
    // The last press on a caption that the desktop took for a move.
    HWND CaptionPressWnd = nullptr;
    Uint32 CaptionPressTime = 0;
    TPoint CaptionPressAt;
    unsigned CursorId = 32512;
    SDL_Cursor* Cursors[SDL_NUM_SYSTEM_CURSORS] = {};
    // Audio: one sound at a time, mixed by the device callback.
    bool AudioTried = false, AudioOk = false;
    SDL_AudioDeviceID Device = 0;
    std::vector<Uint8> Samples;
    std::size_t SamplePos = 0;
    bool Loop = false;
};

TSdlState* S = nullptr;

TSdlSurface* SurfaceOf(Uint32 windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    return w ? static_cast<TSdlSurface*>(SDL_GetWindowData(w, "qoz")) : nullptr;
}

bool IsPopupStyle(DWORD style, DWORD ex) {
    return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION &&
           (ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE));
}

std::string TitleOf(HWND w) {
    int n = GetWindowTextLength(w);
    if (n <= 0) return std::string();
    String t(std::size_t(n) + 1, u'\0');
    t.resize(std::size_t(GetWindowText(w, t.data(), n + 1)));
    return UTF8Encode(t);
}

void SyncTitle(TSdlSurface* s) {
    std::string t = TitleOf(s->Wnd);
    if (t != s->Title) {
        s->Title = t;
        SDL_SetWindowTitle(s->Window, t.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// Hit testing: the window manager's own WM_NCHITTEST decides where the caption and the sizing
// borders are, so forms that draw their own frame move and size as they show.
SDL_HitTestResult SDLCALL HitTest(SDL_Window* win, const SDL_Point* pt, void* data) {
    auto* s = static_cast<TSdlSurface*>(data);
    if (!S || S->InHitTest || !IsWindow(s->Wnd) || !IsWindowEnabled(s->Wnd)) return SDL_HITTEST_NORMAL;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(win, &wx, &wy);
    S->InHitTest = true;
    LRESULT h = SendMessage(s->Wnd, WM_NCHITTEST, 0, MAKELPARAM(WORD(wx + pt->x), WORD(wy + pt->y)));
    S->InHitTest = false;
    bool maximized = (GetWindowLongPtr(s->Wnd, GWL_STYLE) & WS_MAXIMIZE) != 0;
    if (h == HTCAPTION && !maximized) {
        // The desktop takes the caption's presses for its move, so the platform never sees the
        // double click that maximizes: it is recognised here.
        TPoint at{wx + pt->x, wy + pt->y};
        Uint32 now = SDL_GetTicks();
        bool twice = S->CaptionPressWnd == s->Wnd && now - S->CaptionPressTime <= GetDoubleClickTime() &&
                     std::abs(at.X - S->CaptionPressAt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(at.Y - S->CaptionPressAt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        S->CaptionPressWnd = twice ? nullptr : s->Wnd;
        S->CaptionPressTime = now;
        S->CaptionPressAt = at;
        if (twice) PostMessage(s->Wnd, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(WORD(at.X), WORD(at.Y)));
    }
    // A maximized window neither moves nor sizes; its caption's presses go to the platform.
    if (maximized) return SDL_HITTEST_NORMAL;
    switch (h) {
    case HTCAPTION: return SDL_HITTEST_DRAGGABLE;
    case HTLEFT: return SDL_HITTEST_RESIZE_LEFT;
    case HTRIGHT: return SDL_HITTEST_RESIZE_RIGHT;
    case HTTOP: return SDL_HITTEST_RESIZE_TOP;
    case HTBOTTOM: return SDL_HITTEST_RESIZE_BOTTOM;
    case HTTOPLEFT: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HTTOPRIGHT: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HTBOTTOMLEFT: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    }
    return SDL_HITTEST_NORMAL;
}

// ---------------------------------------------------------------------------------------------
// Surfaces.
TSize DoScreenSize() {
    SDL_Rect all{0, 0, 0, 0};
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) SDL_UnionRect(&all, &r, &all);
    }
    if (all.w <= 0 || all.h <= 0) return TSize(1920, 1080);
    return TSize(all.x + all.w, all.y + all.h);
}

void* DoCreate(HWND wnd, const TRect& r, DWORD style, DWORD ex) {
    if (!S) return nullptr;
    auto* s = new TSdlSurface;
    s->Wnd = wnd;
    s->Rect = r;
    s->Popup = IsPopupStyle(style, ex);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    if (s->Popup) flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    else if (ex & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (ex & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
    s->Title = TitleOf(wnd);
    s->Window = SDL_CreateWindow(s->Title.c_str(), r.Left, r.Top, std::max(1, r.Width()), std::max(1, r.Height()), flags);
    if (!s->Window) {
        delete s;
        return nullptr;
    }
    SDL_SetWindowData(s->Window, "qoz", s);
    // Presenting is one unscaled copy of what changed: the software renderer does that without
    // loading a GL driver (and its threads) into every program.
    s->Renderer = SDL_CreateRenderer(s->Window, -1, SDL_RENDERER_SOFTWARE);
    if (!s->Renderer) s->Renderer = SDL_CreateRenderer(s->Window, -1, 0);
    if (!s->Popup) SDL_SetWindowHitTest(s->Window, &HitTest, s);
    S->Surfaces.push_back(s);
    return s;
}

void DoDestroy(void* p) {
    auto* s = static_cast<TSdlSurface*>(p);
    if (!S || !s) return;
    S->Surfaces.erase(std::remove(S->Surfaces.begin(), S->Surfaces.end(), s), S->Surfaces.end());
    if (s->Texture) SDL_DestroyTexture(s->Texture);
    if (s->Renderer) SDL_DestroyRenderer(s->Renderer);
    if (s->Window) SDL_DestroyWindow(s->Window);
    delete s;
}

void DoShow(void* p, bool show) {
    auto* s = static_cast<TSdlSurface*>(p);
    bool shown = (SDL_GetWindowFlags(s->Window) & SDL_WINDOW_SHOWN) != 0;
    if (show == shown) return;
    if (show) {
        SyncTitle(s);
        SDL_ShowWindow(s->Window);
    } else {
        SDL_HideWindow(s->Window);
    }
}

void Remember(TSdlSurface* s, const TRect& r) {
    s->Requested.push_back(r);
    if (s->Requested.size() > 8) s->Requested.pop_front();
}

void DoMove(void* p, const TRect& r) {
    auto* s = static_cast<TSdlSurface*>(p);
    // The platform parks minimized windows far off the screen; the desktop has minimizing of
    // its own, which keeps the window reachable from its task bar.
    bool minimized = (SDL_GetWindowFlags(s->Window) & SDL_WINDOW_MINIMIZED) != 0;
    if (IsIconic(s->Wnd)) {
        if (!minimized) SDL_MinimizeWindow(s->Window);
        return;
    }
    if (minimized) SDL_RestoreWindow(s->Window);
    if (r == s->Rect) return;
    bool moved = r.Left != s->Rect.Left || r.Top != s->Rect.Top;
    bool sized = r.Width() != s->Rect.Width() || r.Height() != s->Rect.Height();
    s->Rect = r;
    Remember(s, r);
    if (sized) SDL_SetWindowSize(s->Window, std::max(1, r.Width()), std::max(1, r.Height()));
    if (moved) SDL_SetWindowPosition(s->Window, r.Left, r.Top);
}

void Render(TSdlSurface* s) {
    if (!s->Renderer || !s->Texture) return;
    SDL_SetRenderDrawColor(s->Renderer, 0, 0, 0, 255);
    SDL_RenderClear(s->Renderer);
    SDL_Rect dst{0, 0, s->TexWidth, s->TexHeight};
    SDL_RenderCopy(s->Renderer, s->Texture, nullptr, &dst);
    SDL_RenderPresent(s->Renderer);
}

void DoPresent(void* p, const std::uint32_t* bits, int stride, int width, int height, const TRect& dirty) {
    auto* s = static_cast<TSdlSurface*>(p);
    if (!s->Renderer || width <= 0 || height <= 0) return;
    SyncTitle(s);
    TRect r = dirty;
    if (!s->Texture || s->TexWidth != width || s->TexHeight != height) {
        if (s->Texture) SDL_DestroyTexture(s->Texture);
        s->Texture = SDL_CreateTexture(s->Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!s->Texture) return;
        s->TexWidth = width;
        s->TexHeight = height;
        r = TRect(0, 0, width, height);
    }
    r.Left = std::max(0, r.Left);
    r.Top = std::max(0, r.Top);
    r.Right = std::min(width, r.Right);
    r.Bottom = std::min(height, r.Bottom);
    if (r.Right > r.Left && r.Bottom > r.Top) {
        SDL_Rect u{r.Left, r.Top, r.Width(), r.Height()};
        const auto* src = reinterpret_cast<const Uint8*>(bits) + std::size_t(r.Top) * stride + std::size_t(r.Left) * 4;
        SDL_UpdateTexture(s->Texture, &u, src, stride);
    }
    Render(s);
}

// ---------------------------------------------------------------------------------------------
// Cursors.
SDL_SystemCursor CursorFor(unsigned id) {
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32640: case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

void DoSetCursor(unsigned id) {
    if (!S || id == S->CursorId) return;
    S->CursorId = id;
    if (!id) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SystemCursor c = CursorFor(id);
    if (!S->Cursors[c]) S->Cursors[c] = SDL_CreateSystemCursor(c);
    if (S->Cursors[c]) SDL_SetCursor(S->Cursors[c]);
    SDL_ShowCursor(SDL_ENABLE);
}

// ---------------------------------------------------------------------------------------------
// Clipboard: the platform's text has CR LF line breaks, the desktop's has LF.
bool DoSetClipboardText(const String& text) {
    String t;
    t.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) t += text[i];
    S->ClipboardSet = UTF8Encode(t);
    return SDL_SetClipboardText(S->ClipboardSet.c_str()) == 0;
}

// Another program took the clipboard: what this program put there is no longer on it, so the
// window manager gives up its copy (and tells its owner) and reads the desktop's from now on.
void DesktopClipboardChanged() {
    if (!SDL_HasClipboardText()) return;
    char* raw = SDL_GetClipboardText();
    bool ours = raw && S->ClipboardSet == raw;
    SDL_free(raw);
    if (ours || !OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
    S->ClipboardSet.clear();
}

bool DoGetClipboardText(String& text) {
    if (!SDL_HasClipboardText()) return false;
    char* raw = SDL_GetClipboardText();
    if (!raw) return false;
    String t = UTF8Decode(raw);
    SDL_free(raw);
    text.clear();
    text.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'\n' && (i == 0 || t[i - 1] != u'\r')) text += u'\r';
        text += t[i];
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Audio.
bool EnsureAudio() {
    if (!S) return false;
    if (!S->AudioTried) {
        S->AudioTried = true;
        S->AudioOk = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return S->AudioOk;
}

unsigned DoAudioDeviceCount() {
    if (!EnsureAudio()) return 0;
    int n = SDL_GetNumAudioDevices(0);
    // A driver that cannot list its devices still has its default one.
    return n < 0 ? 1u : unsigned(n);
}

void SDLCALL AudioCallback(void*, Uint8* out, int len) {
    std::size_t n = std::size_t(len), done = 0;
    while (done < n && S->SamplePos < S->Samples.size()) {
        std::size_t k = std::min(n - done, S->Samples.size() - S->SamplePos);
        std::memcpy(out + done, S->Samples.data() + S->SamplePos, k);
        done += k;
        S->SamplePos += k;
        if (S->SamplePos >= S->Samples.size() && S->Loop) S->SamplePos = 0;
    }
    if (done < n) std::memset(out + done, 0, n - done);
}

void StopAudio() {
    if (S->Device) SDL_CloseAudioDevice(S->Device); // waits for the callback to finish
    S->Device = 0;
    S->Samples.clear();
    S->SamplePos = 0;
}

bool DoPlay(const void* data, std::size_t size, bool loop) {
    if (!S) return false;
    if (!data) {
        StopAudio();
        return true;
    }
    if (!EnsureAudio()) return false;
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return false;
    StopAudio();
    S->Samples.assign(buf, buf + len);
    SDL_FreeWAV(buf);
    S->SamplePos = 0;
    S->Loop = loop && len > 0;
    spec.callback = &AudioCallback;
    spec.userdata = nullptr;
    // No format changes allowed: SDL converts the sound's format to the device's.
    S->Device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (!S->Device) {
        S->Samples.clear();
        return false;
    }
    SDL_PauseAudioDevice(S->Device, 0);
    return true;
}

// A short tone as a RIFF WAVE image: the desktop has no beep of its own to ask for.
void DoBeep(UINT type) {
    const int rate = 22050, ms = 120;
    const int n = rate * ms / 1000;
    double freq = type == 0x10 ? 440 : type == 0x30 ? 660 : 880; // MB_ICONHAND, MB_ICONEXCLAMATION
    std::vector<Uint8> img(44 + std::size_t(n) * 2);
    auto put32 = [&](std::size_t at, Uint32 v) {
        for (int i = 0; i < 4; ++i) img[at + i] = Uint8(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, Uint16 v) {
        img[at] = Uint8(v);
        img[at + 1] = Uint8(v >> 8);
    };
    std::memcpy(&img[0], "RIFF", 4);
    put32(4, Uint32(img.size() - 8));
    std::memcpy(&img[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&img[36], "data", 4);
    put32(40, Uint32(n * 2));
    for (int i = 0; i < n; ++i) {
        double env = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
        auto v = Sint16(std::lround(8000 * env * std::sin(2 * M_PI * freq * i / rate)));
        put16(44 + std::size_t(i) * 2, Uint16(v));
    }
    DoPlay(img.data(), img.size(), false);
}

// ---------------------------------------------------------------------------------------------
// Keys.
struct TKey {
    UINT Vk = 0;
    UINT Scan = 0;
    bool Extended = false;
};

TKey KeyFor(const SDL_Keysym& k) {
    SDL_Scancode sc = k.scancode;
    if (k.sym >= 'a' && k.sym <= 'z') return {UINT(k.sym - 32)};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {UINT('A' + (sc - SDL_SCANCODE_A))};
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return {UINT('1' + (sc - SDL_SCANCODE_1))};
    if (sc == SDL_SCANCODE_0) return {UINT('0')};
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return {UINT(VK_F1 + (sc - SDL_SCANCODE_F1))};
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return {UINT(VK_F1 + 12 + (sc - SDL_SCANCODE_F13))};
    bool num = (SDL_GetModState() & KMOD_NUM) != 0;
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
        if (num) return {UINT(VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1))};
        static const UINT nav[9] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
        return {nav[sc - SDL_SCANCODE_KP_1]};
    }
    switch (sc) {
    case SDL_SCANCODE_KP_0: return {num ? VK_NUMPAD0 : VK_INSERT};
    case SDL_SCANCODE_KP_PERIOD: return {num ? VK_DECIMAL : VK_DELETE};
    case SDL_SCANCODE_KP_ENTER: return {VK_RETURN, 0x1C, true};
    case SDL_SCANCODE_KP_DIVIDE: return {VK_DIVIDE};
    case SDL_SCANCODE_KP_MULTIPLY: return {VK_MULTIPLY};
    case SDL_SCANCODE_KP_MINUS: return {VK_SUBTRACT};
    case SDL_SCANCODE_KP_PLUS: return {VK_ADD};
    case SDL_SCANCODE_RETURN: return {VK_RETURN};
    case SDL_SCANCODE_ESCAPE: return {VK_ESCAPE};
    case SDL_SCANCODE_BACKSPACE: return {VK_BACK};
    case SDL_SCANCODE_TAB: return {VK_TAB};
    case SDL_SCANCODE_SPACE: return {VK_SPACE};
    case SDL_SCANCODE_MINUS: return {VK_OEM_MINUS};
    case SDL_SCANCODE_EQUALS: return {VK_OEM_PLUS};
    case SDL_SCANCODE_LEFTBRACKET: return {VK_OEM_4};
    case SDL_SCANCODE_RIGHTBRACKET: return {VK_OEM_6};
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return {VK_OEM_5};
    case SDL_SCANCODE_SEMICOLON: return {VK_OEM_1};
    case SDL_SCANCODE_APOSTROPHE: return {VK_OEM_7};
    case SDL_SCANCODE_GRAVE: return {VK_OEM_3};
    case SDL_SCANCODE_COMMA: return {VK_OEM_COMMA};
    case SDL_SCANCODE_PERIOD: return {VK_OEM_PERIOD};
    case SDL_SCANCODE_SLASH: return {VK_OEM_2};
    case SDL_SCANCODE_NONUSBACKSLASH: return {VK_OEM_102};
    case SDL_SCANCODE_CAPSLOCK: return {VK_CAPITAL};
    case SDL_SCANCODE_SCROLLLOCK: return {VK_SCROLL};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {VK_NUMLOCK};
    case SDL_SCANCODE_PRINTSCREEN: return {VK_SNAPSHOT, 0x37, true};
    case SDL_SCANCODE_PAUSE: return {VK_PAUSE};
    case SDL_SCANCODE_INSERT: return {VK_INSERT};
    case SDL_SCANCODE_DELETE: return {VK_DELETE};
    case SDL_SCANCODE_HOME: return {VK_HOME};
    case SDL_SCANCODE_END: return {VK_END};
    case SDL_SCANCODE_PAGEUP: return {VK_PRIOR};
    case SDL_SCANCODE_PAGEDOWN: return {VK_NEXT};
    case SDL_SCANCODE_LEFT: return {VK_LEFT};
    case SDL_SCANCODE_RIGHT: return {VK_RIGHT};
    case SDL_SCANCODE_UP: return {VK_UP};
    case SDL_SCANCODE_DOWN: return {VK_DOWN};
    case SDL_SCANCODE_APPLICATION: return {VK_APPS};
    case SDL_SCANCODE_LCTRL: return {VK_CONTROL};
    case SDL_SCANCODE_RCTRL: return {VK_CONTROL, 0x1D, true};
    case SDL_SCANCODE_LSHIFT: return {VK_SHIFT};
    case SDL_SCANCODE_RSHIFT: return {VK_SHIFT, 0x36, false};
    case SDL_SCANCODE_LALT: return {VK_MENU};
    case SDL_SCANCODE_RALT: return {VK_MENU, 0x38, true};
    case SDL_SCANCODE_LGUI: return {VK_LWIN};
    case SDL_SCANCODE_RGUI: return {VK_RWIN};
    default: break;
    }
    return {};
}

void Key(const SDL_KeyboardEvent& e) {
    bool down = e.type == SDL_KEYDOWN;
    // AltGr is Ctrl+Alt on the platform: its characters then come only as text.
    if (e.keysym.sym == SDLK_MODE || (e.keysym.scancode == SDL_SCANCODE_RALT && e.keysym.sym != SDLK_RALT)) {
        if (down && e.repeat) return;
        S->AltGrDown = down;
        WinInputKey(VK_CONTROL, down);
        WinInputKey(VK_MENU, down, 0x38, true);
        return;
    }
    TKey k = KeyFor(e.keysym);
    if (k.Vk) WinInputKey(k.Vk, down, k.Scan, k.Extended);
}

// The desktop knows the lock keys' toggle states; the window manager learns them when one of
// its windows gains the focus.
void SyncToggles() {
    BYTE ks[256];
    GetKeyboardState(ks);
    SDL_Keymod m = SDL_GetModState();
    auto set = [&](UINT vk, bool on) { ks[vk] = BYTE((ks[vk] & ~1) | (on ? 1 : 0)); };
    set(VK_CAPITAL, m & KMOD_CAPS);
    set(VK_NUMLOCK, m & KMOD_NUM);
    set(VK_SCROLL, m & KMOD_SCROLL);
    SetKeyboardState(ks);
}

// Keys held when the focus went to another program never report their release here.
void ReleaseModifiers() {
    for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN})
        if (GetAsyncKeyState(int(vk)) & 0x8000) WinInputKey(vk, false);
    S->AltGrDown = false;
}

constexpr UINT GcsResultStr = 0x0800;

void Text(const char* utf8) {
    SDL_Keymod m = SDL_GetModState();
    // Alt combinations are menu keys (WM_SYSCHAR from the key), Ctrl combinations control keys.
    if (!S->AltGrDown && (m & (KMOD_ALT | KMOD_CTRL))) return;
    String t = UTF8Decode(utf8);
    if (t.empty()) return;
    std::size_t chars = 0;
    for (Char c : t)
        if (c < 0xDC00 || c > 0xDFFF) ++chars;
    HWND focus = GetFocus();
    if (chars > 1 && focus) {
        // A commit of several characters (an input method's result) is announced as such.
        SendMessage(focus, WM_IME_STARTCOMPOSITION, 0, 0);
        SendMessage(focus, WM_IME_COMPOSITION, WPARAM(t[0]), LPARAM(GcsResultStr));
        SendMessage(focus, WM_IME_ENDCOMPOSITION, 0, 0);
    }
    WinInputText(t);
}

// ---------------------------------------------------------------------------------------------
// Mouse.
TPoint ScreenPoint(TSdlSurface* s, int x, int y) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(s->Window, &wx, &wy);
    return {wx + x, wy + y};
}

int ButtonIndex(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    }
    return -1;
}

void Button(const SDL_MouseButtonEvent& e) {
    TSdlSurface* s = SurfaceOf(e.windowID);
    int b = ButtonIndex(e.button);
    if (b < 0) return;
    if (s) {
        TPoint p = ScreenPoint(s, e.x, e.y);
        WinInputMouseMove(p.X, p.Y);
    }
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    unsigned before = S->Buttons;
    if (down) S->Buttons |= 1u << b;
    else S->Buttons &= ~(1u << b);
    // While a button is held the pointer belongs to this program, even outside its windows.
    if (!before && S->Buttons) SDL_CaptureMouse(SDL_TRUE);
    if (before && !S->Buttons) SDL_CaptureMouse(SDL_FALSE);
    WinInputMouseButton(b, down);
}

// ---------------------------------------------------------------------------------------------
// Window events.
void Activate(TSdlSurface* s) {
    SyncToggles();
    if (!IsWindow(s->Wnd)) return;
    if (s->Popup) {
        // Popups keep the keyboard with the active window (SDL hands a newly shown window the
        // focus where the desktop has no window manager to do it).
        HWND active = GetActiveWindow();
        if (active != s->Wnd)
            for (TSdlSurface* o : S->Surfaces)
                if (o->Wnd == active && !o->Popup) SDL_SetWindowInputFocus(o->Window);
        return;
    }
    HWND target = s->Wnd;
    // A window disabled by a modal dialog hands the activation to that dialog.
    if (!IsWindowEnabled(target)) {
        HWND p = GetLastActivePopup(target);
        if (p && p != target && IsWindowEnabled(p)) target = p;
        else return;
    }
    if (GetActiveWindow() != target) SetForegroundWindow(target);
    if (target != s->Wnd)
        for (TSdlSurface* o : S->Surfaces)
            if (o->Wnd == target) SDL_RaiseWindow(o->Window);
}

void Geometry(TSdlSurface* s) {
    if (IsIconic(s->Wnd)) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(s->Window, &x, &y);
    SDL_GetWindowSize(s->Window, &w, &h);
    TRect r(x, y, x + w, y + h);
    if (r == s->Rect) return;
    // The desktop confirming a change asked for here is no news.
    auto it = std::find(s->Requested.begin(), s->Requested.end(), r);
    if (it != s->Requested.end()) {
        s->Requested.erase(s->Requested.begin(), it + 1);
        return;
    }
    s->Rect = r;
    WinInputSurfaceMoved(s->Wnd, r);
}

void WindowEvent(const SDL_WindowEvent& e) {
    TSdlSurface* s = SurfaceOf(e.windowID);
    if (!s) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED: Render(s); break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: Geometry(s); break;
    case SDL_WINDOWEVENT_CLOSE: WinInputCloseRequest(s->Wnd); break;
    // Minimizing and restoring from the desktop's side (its task bar, its keys).
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!IsIconic(s->Wnd)) PostMessage(s->Wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (IsIconic(s->Wnd)) PostMessage(s->Wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Activate(s); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        ReleaseModifiers();
        S->FocusLost = true;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (!S->Buttons) {
            // The pointer went to another program's window: the platform sees it over the
            // desktop, so hover effects end.
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            WinInputMouseMove(x, y);
        }
        break;
    }
}

void Handle(const SDL_Event& e) {
    if (e.type == S->WakeEvent) {
        S->WakePending = false;
        return;
    }
    switch (e.type) {
    case SDL_WINDOWEVENT: WindowEvent(e.window); break;
    case SDL_MOUSEMOTION:
        if (TSdlSurface* s = SurfaceOf(e.motion.windowID)) {
            TPoint p = ScreenPoint(s, e.motion.x, e.motion.y);
            WinInputMouseMove(p.X, p.Y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: Button(e.button); break;
    case SDL_MOUSEWHEEL: {
        int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        if (e.wheel.y) WinInputMouseWheel(sign * e.wheel.y * WHEEL_DELTA, false);
        if (e.wheel.x) WinInputMouseWheel(sign * e.wheel.x * WHEEL_DELTA, true);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: Key(e.key); break;
    case SDL_TEXTINPUT: Text(e.text.text); break;
    case SDL_CLIPBOARDUPDATE: DesktopClipboardChanged(); break;
    default: break;
    }
}

// When the keyboard went to another program the platform deactivates its active window (menus
// and drop-downs close, captions show inactive); its return activates it again (Activate).
void AfterBatch() {
    if (!S->FocusLost) return;
    S->FocusLost = false;
    if (!SDL_GetKeyboardFocus() && GetActiveWindow()) SetActiveWindow(nullptr);
}

void DoPoll() {
    if (!S || S->InHitTest || S->Pumping) return;
    ++S->Pumping;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    AfterBatch();
    --S->Pumping;
}

bool DoWait(int timeoutMs) {
    if (!S) return false;
    if (S->InHitTest || S->Pumping) return true;
    ++S->Pumping;
    SDL_Event e;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
    if (got) {
        Handle(e);
        while (SDL_PollEvent(&e)) Handle(e);
    }
    AfterBatch();
    --S->Pumping;
    return true;
}

// Another thread posted: one wake-up event in SDL's queue is enough until it is taken.
void DoWake() {
    if (!S || S->WakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = S->WakeEvent;
    if (SDL_PushEvent(&e) < 1) S->WakePending = false;
}

} // namespace

bool InstallSdlBackend() {
    if (S) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // Where the display named cannot be opened SDL falls back to drivers that show nothing on
    // the desktop (a console's frame buffer, off-screen surfaces): that is no desktop.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name != "x11" && name != "wayland") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    S = new TSdlState;
    S->WakeEvent = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    TWinBackend& t = S->Table;
    t.Name = "sdl2";
    t.ScreenSize = &DoScreenSize;
    t.CreateSurface = &DoCreate;
    t.DestroySurface = &DoDestroy;
    t.ShowSurface = &DoShow;
    t.MoveSurface = &DoMove;
    t.Present = &DoPresent;
    t.WaitEvents = &DoWait;
    t.Wake = &DoWake;
    t.SetCursor = &DoSetCursor;
    t.SetClipboardText = &DoSetClipboardText;
    t.GetClipboardText = &DoGetClipboardText;
    t.PlaySoundData = &DoPlay;
    t.Beep = &DoBeep;
    t.PollEvents = &DoPoll;
    t.AudioDeviceCount = &DoAudioDeviceCount;
    t.TextInputSeparate = true;
    SetWinBackend(&S->Table);
    return true;
}

void RemoveSdlBackend() {
    if (!S) return;
    WinResetState(); // destroys every window, and so every surface
    SetWinBackend(nullptr);
    StopAudio();
    for (TSdlSurface* s : std::vector<TSdlSurface*>(S->Surfaces)) DoDestroy(s);
    for (SDL_Cursor* c : S->Cursors)
        if (c) SDL_FreeCursor(c);
    delete S;
    S = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO);
}
