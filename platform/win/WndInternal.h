#pragma once
// Internal state of the window manager, shared by its source files only.

#include "win/Backend.h"
#include "win/WinUser.h"
#include "rtl/Exceptions.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#if __has_include("win/GdiSurface.h") && __has_include("win/WinGdi.h")
#define QOZ_WM_GDI 1
#include "win/GdiSurface.h"
#include "win/WinGdi.h"
#else
#define QOZ_WM_GDI 0
#endif

namespace wm {

// A region as a list of disjoint rectangles; update regions and visible regions are small.
struct TRegion {
    std::vector<TRect> Rects;
    TRegion() = default;
    explicit TRegion(const TRect& R) { Add(R); }
    bool Empty() const { return Rects.empty(); }
    void Clear() { Rects.clear(); }
    TRect Bounds() const;
    void Add(const TRect& R);
    void Add(const TRegion& R) {
        for (auto& r : R.Rects) Add(r);
    }
    void Subtract(const TRect& R);
    void Subtract(const TRegion& R) {
        for (auto& r : R.Rects) Subtract(r);
    }
    void Intersect(const TRect& R);
    void Intersect(const TRegion& R);
    void Offset(int DX, int DY);
    bool Contains(const TPoint& P) const;
};

struct TWndClassRec {
    String Name;  // as registered
    String Key;   // upper case, for lookup
    ATOM Atom = 0;
    UINT Style = 0;
    WNDPROC WndProc = nullptr;
    int ClsExtra = 0;
    int WndExtra = 0;
    HINSTANCE Instance = nullptr;
    HICON Icon = nullptr;
    HICON IconSm = nullptr;
    HCURSOR Cursor = nullptr;
    HBRUSH Background = nullptr;
    String MenuName;
    std::vector<BYTE> Extra;
    int Windows = 0;
};

struct TScrollBarState {
    int Min = 0, Max = 100, Pos = 0, TrackPos = 0;
    UINT Page = 0;
    UINT Disabled = 0; // ESB_ flags
    bool Tracking = false;
};

// The pixels of a top-level window: window coordinates, 0x00RRGGBB.
struct TBackBuffer {
#if QOZ_WM_GDI
    TGdiSurface* Surface = nullptr;
#else
    std::vector<std::uint32_t> Pixels;
#endif
    int Width = 0, Height = 0;
    TRect Dirty;            // painted since the last present
    void* Backend = nullptr; // the backend's surface
    ~TBackBuffer();
    void Resize(int W, int H);
    std::uint32_t* Bits();
    int Stride() const;
};

struct TWnd {
    HWND Handle = nullptr;
    TWndClassRec* Class = nullptr;
    WNDPROC Proc = nullptr;
    DWORD Style = 0, ExStyle = 0;
    TWnd* Parent = nullptr; // the desktop for top-level windows; null for the desktop
    TWnd* Owner = nullptr;
    std::vector<TWnd*> Children; // z-order, topmost first
    TRect Rect;   // window rectangle in the parent's client coordinates
    TRect Client; // client rectangle in window coordinates
    String Text;
    LONG_PTR Id = 0, UserData = 0;
    HINSTANCE Instance = nullptr;
    std::vector<BYTE> Extra;
    std::vector<std::pair<String, HANDLE>> Props;
    TRegion Update; // client coordinates
    bool Erase = false, NCPaint = false, InternalPaint = false;
    int Busy = 0;   // procedure calls on the stack
    bool Destroying = false, Dead = false;
    std::unique_ptr<TBackBuffer> Buffer; // top-level windows
    TScrollBarState Scroll[2];
    TRect NormalRect; // restored position while minimized or maximized
    TWnd* LastActivePopup = nullptr;
    HWND LastFocus = nullptr; // focus inside this top-level when it was deactivated
    bool NCActive = false;    // the caption is drawn active (WM_NCACTIVATE)
    LRESULT PressedButton = 0; // a caption button held down (HTCLOSE...)
    bool IsTopLevel() const;
};

struct TInputEvent {
    enum TKind { MouseMove, MouseButton, MouseWheel, Key, Packet } Kind;
    int X = 0, Y = 0;
    int Button = 0;
    bool Down = false;
    int Delta = 0;
    bool Horizontal = false;
    UINT Vk = 0, Scan = 0;
    bool Extended = false;
    Char Ch = 0;
    DWORD Time = 0;
};

struct TTimer {
    TWnd* Wnd = nullptr; // null for thread timers
    HWND Handle = nullptr;
    UINT_PTR Id = 0;
    UINT Elapse = 0;
    TIMERPROC Proc = nullptr;
    UInt64 Due = 0; // clock milliseconds
    bool System = false; // the caret's and the tracking loops' timers
};

struct TState {
    // Windows.
    std::vector<TWnd*> Slots{nullptr};
    std::vector<std::uint16_t> Gens{0};
    std::vector<unsigned> FreeSlots;
    TWnd* Desktop = nullptr;
    std::vector<std::unique_ptr<TWndClassRec>> Classes;
    DWORD UIThread = 0;
    const TWinBackend* Backend = nullptr;

    // Posted messages (any thread).
    std::mutex QueueLock;
    std::condition_variable QueueCV;
    std::deque<MSG> Posted;
    bool Woken = false;
    bool QuitPosted = false;
    int QuitCode = 0;
    void (*WakeHandler)() = nullptr;

    // Input and paint (user-interface thread).
    std::deque<TInputEvent> Input;
    bool MaybePaint = false;
    std::vector<TTimer> Timers;
    UINT_PTR NextThreadTimerId = 1;
    DWORD MessageTime = 0;
    TPoint MessagePos;

    // Focus and input state.
    TWnd* Focus = nullptr;
    TWnd* Active = nullptr;
    TWnd* Capture = nullptr;
    TWnd* LockedWindow = nullptr;
    TPoint CursorPos;
    BYTE KeyState[256] = {};      // as messages are retrieved
    BYTE AsyncKeyState[256] = {}; // as input arrives
    HCURSOR Cursor = nullptr;
    int CursorShowCount = 0;
    UINT DoubleClickTime = 500;
    // Double clicks.
    TWnd* LastClickWnd = nullptr;
    UINT LastClickMsg = 0;
    DWORD LastClickTime = 0;
    TPoint LastClickPos;
    // The window under the mouse and mouse tracking.
    TWnd* MouseWnd = nullptr;
    LRESULT MouseHit = HTNOWHERE;
    TWnd* TrackWnd = nullptr;
    DWORD TrackFlags = 0;
    DWORD TrackHoverTime = 400;
    UInt64 TrackHoverDue = 0;
    TPoint TrackHoverOrigin;
    bool InModalLoop = false;
};

TState& G();
void EnsureInit();
bool OnUIThread();

TWnd* FromHandle(HWND h);          // null (and ERROR_INVALID_WINDOW_HANDLE) when invalid
TWnd* FromHandleQuiet(HWND h);     // null when invalid, no error
LRESULT CallProc(TWnd* W, UINT Msg, WPARAM wParam, LPARAM lParam); // SendMessage on a live window
TWnd* TopLevelOf(TWnd* W);
bool IsVisibleChain(TWnd* W);   // the window and all its ancestors are visible
bool IsDescendant(TWnd* Ancestor, TWnd* W);
TPoint ScreenOrigin(TWnd* W);   // window origin on the screen
TPoint ClientScreenOrigin(TWnd* W);
TPoint WindowOriginInTop(TWnd* W); // window origin in its top-level's buffer
TRect WindowRectInTop(TWnd* W);
TRect ClientRectInTop(TWnd* W);
// The part of the window (or its client area) that drawing reaches, in buffer coordinates.
TRegion VisibleRegion(TWnd* W, bool ClientOnly, bool ClipChildren, bool ClipSiblings);
BOOL SetWindowPosInternal(TWnd* W, HWND After, int X, int Y, int CX, int CY, UINT Flags);
void ActivateOtherWindow(TWnd* W);
void ForgetWindowInput(TWnd* W);   // focus, capture, tracking, click state
void ForgetWindowTimers(TWnd* W);
void ForgetWindowPaint(TWnd* W);
void ForgetWindowCaret(TWnd* W);
void ForgetWindowClipboard(TWnd* W);
void ClipboardReset();
void WakeQueue();

// Painting.
void InvalidateInternal(TWnd* W, const TRegion* Rgn, UINT Flags); // Rgn in client coords or null
void MarkDirty(TWnd* Top, const TRect& R);
void PresentAll();
TWnd* FindPaintWindow(TWnd* Filter);
void PaintNonClient(TWnd* W);
void EraseBackground(TWnd* W, HDC DC);
void FillBuffer(TWnd* Top, const TRegion& Clip, const TRect& R, std::uint32_t Color);
std::uint32_t SysColorRGB(int Index);
HDC MakeDC(TWnd* W, bool Window, const TRegion& Clip, TPoint Origin);
void FreeDC(HDC DC);

// Non-client geometry.
TRect NCBorders(DWORD Style, DWORD ExStyle);  // thickness of each side
LRESULT NCHitTest(TWnd* W, TPoint Screen);
TRect ScrollBarRect(TWnd* W, int Bar); // window coordinates; empty when not shown
void NCButtonDown(TWnd* W, WPARAM Hit, TPoint Screen);
void TrackScrollBar(TWnd* W, int Bar, TPoint Screen);
void MoveSizeLoop(TWnd* W, WPARAM Cmd, TPoint Screen);
void DrawScrollBars(TWnd* W);

// Input.
bool CookInput(const TInputEvent& E, MSG& Out, bool Remove, bool& Consumed);
void CheckMouseTracking();
UInt64 TrackingDue();

// Timers.
bool FindDueTimer(TWnd* Filter, bool Remove, MSG& Out);
UInt64 NextTimerDue();
void RunTimeEventsDue();
UInt64 NextTimeEventDue();
UINT_PTR SetSystemTimer(TWnd* W, UINT_PTR Id, UINT Elapse, TIMERPROC Proc);
void KillSystemTimer(TWnd* W, UINT_PTR Id);

// Caret.
void CaretBeforePaint(TWnd* W);
void CaretAfterPaint(TWnd* W);

// Metrics.
int Metric(int Index);
TRect WorkArea();
#if QOZ_WM_GDI
LOGFONTW UIFont();
#endif

// Modal loops: retrieve messages until Done(); Handle sees each message first and returns true
// for those it consumed (the rest are dispatched). Returns false when the loop was cancelled
// (WM_QUIT, or no input can arrive).
bool PumpModal(bool (*Handle)(void* Ctx, const MSG& M), bool (*Done)(void* Ctx), void* Ctx);

} // namespace wm
