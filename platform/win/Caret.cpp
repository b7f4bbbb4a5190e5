// The caret: one per thread, drawn by inverting the owner's pixels, blinking on the window
// manager's own timer.

#include "WndInternal.h"
#include "win/WinGdi.h"

using namespace wm;

namespace {
// Hide counts unmatched HideCaret calls and starts at 1, so a new caret stays hidden until one
// ShowCaret. On must always match the screen: the inversion is its own undo, so each toggle has to
// go through SetOn.
struct TCaret {
    TWnd* Owner = nullptr;
    bool Bitmap = false;
    int Width = 0, Height = 0;
    TPoint Pos;
    int Hide = 1;
    bool On = false;          // inverted pixels are on screen
    bool HiddenForPaint = false;
    UINT_PTR Timer = 0;
    UINT BlinkTime = 530;
};
// One static caret for the whole process; every function below reads and writes this single
// instance.
TCaret& C() {
    static TCaret c;
    return c;
}

// XOR with 0xFFFFFF flips the three colour bytes and leaves the top byte alone, so a second call
// restores the pixels exactly. The caret rectangle moves from client to top-level buffer
// coordinates, is clipped to the window's visible region and then to the buffer, and each touched
// rectangle is marked dirty for the next present.
void Invert() {
    TCaret& c = C();
    TWnd* w = c.Owner;
    if (!w) return;
    TWnd* top = TopLevelOf(w);
    if (!top->Buffer || !top->Buffer->Bits()) return;
    TRegion vis = VisibleRegion(w, true, (w->Style & WS_CLIPCHILDREN) != 0, (w->Style & WS_CLIPSIBLINGS) != 0);
    TRect r = Bounds(c.Pos.X, c.Pos.Y, c.Width, c.Height);
    TPoint o = ClientRectInTop(w).TopLeft();
    r.Offset(o.X, o.Y);
    vis.Intersect(r);
    TBackBuffer& b = *top->Buffer;
    std::uint32_t* bits = b.Bits();
    int stride = b.Stride() / 4;
    // A bitmap caret other than the solid one inverts in a checkerboard (the gray caret).
    for (auto& x : vis.Rects) {
        TRect i;
        if (!IntersectRect(i, x, Rect(0, 0, b.Width, b.Height))) continue;
        for (int y = i.Top; y < i.Bottom; ++y)
            for (int xx = i.Left; xx < i.Right; ++xx)
                if (!c.Bitmap || ((xx + y) & 1)) bits[std::size_t(y) * stride + xx] ^= 0xFFFFFF;
        MarkDirty(top, i);
    }
}

void SetOn(bool on) {
    TCaret& c = C();
    // Without this check a repeated request would invert twice and erase the visible caret.
    if (c.On == on) return;
    Invert();
    c.On = on;
}

void Blink(HWND, UINT, UINT_PTR, DWORD) {
    TCaret& c = C();
    // The timer only toggles a caret that is shown and not lifted off for a paint.
    if (c.Owner && c.Hide == 0 && !c.HiddenForPaint) SetOn(!c.On);
}

// Restarting begins a full blink period, so the caret stays visible for a whole period after it is
// shown or moved. Without an owner, no timer runs.
void RestartBlink() {
    TCaret& c = C();
    if (c.Timer) KillSystemTimer(nullptr, c.Timer);
    c.Timer = c.Owner ? SetSystemTimer(nullptr, 0, c.BlinkTime, &Blink) : 0;
}
} // namespace

BOOL CreateCaret(HWND h, HBITMAP bmp, int width, int height) {
    TWnd* w = FromHandle(h);
    if (!w) return FALSE;
    // Only one caret exists, so the previous one is removed first, pixels included.
    DestroyCaret();
    TCaret& c = C();
    c.Owner = w;
    c.Bitmap = bmp != nullptr;
    // A real bitmap gives the caret its size; (HBITMAP)1 is the gray caret of the given size.
    BITMAP info{};
    if (bmp && bmp != reinterpret_cast<HBITMAP>(1) && GetObject(bmp, sizeof(info), &info)) {
        width = info.bmWidth;
        height = info.bmHeight;
    }
    // A width of 0 takes the system caret width. A width that is still not positive becomes 1, and
    // a height that is not positive becomes the border height.
    if (!width) SystemParametersInfo(SPI_GETCARETWIDTH, 0, &width, 0);
    c.Width = width > 0 ? width : 1;
    c.Height = height > 0 ? height : Metric(SM_CYBORDER);
    c.Pos = {0, 0};
    c.Hide = 1;
    c.On = false;
    RestartBlink();
    return TRUE;
}

BOOL DestroyCaret() {
    TCaret& c = C();
    if (!c.Owner) return FALSE;
    SetOn(false);
    if (c.Timer) KillSystemTimer(nullptr, c.Timer);
    UINT blink = c.BlinkTime;
    // The reset keeps the blink time, because that setting outlives any one caret.
    c = TCaret();
    c.BlinkTime = blink;
    return TRUE;
}

BOOL ShowCaret(HWND h) {
    TCaret& c = C();
    // A null handle matches the owner. Showing a caret that is already shown fails, so Hide never
    // goes below 0.
    if (!c.Owner || (h && h != c.Owner->Handle) || c.Hide == 0) return FALSE;
    if (--c.Hide == 0) {
        SetOn(true);
        RestartBlink();
    }
    return TRUE;
}

BOOL HideCaret(HWND h) {
    TCaret& c = C();
    if (!c.Owner || (h && h != c.Owner->Handle)) return FALSE;
    // Hiding nests: after two HideCaret calls, two ShowCaret calls are needed.
    c.Hide++;
    SetOn(false);
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    TCaret& c = C();
    if (!c.Owner) return FALSE;
    if (c.Pos == TPoint(x, y)) return TRUE;
    // The caret is erased at the old spot and drawn at the new one only when visible. The blink
    // restarts so the moved caret is seen at once.
    bool was = c.On;
    SetOn(false);
    c.Pos = {x, y};
    if (was || c.Hide == 0) {
        SetOn(c.Hide == 0 && !c.HiddenForPaint);
        RestartBlink();
    }
    return TRUE;
}

BOOL GetCaretPos(POINT* p) {
    if (!p || !C().Owner) return FALSE;
    *p = C().Pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return C().BlinkTime; }

BOOL SetCaretBlinkTime(UINT ms) {
    // A blink time of 0 is refused.
    if (!ms) return FALSE;
    C().BlinkTime = ms;
    if (C().Owner) RestartBlink();
    return TRUE;
}

TCaretState GetCaretState() {
    TCaret& c = C();
    return TCaretState{c.Owner ? c.Owner->Handle : nullptr, Bounds(c.Pos.X, c.Pos.Y, c.Width, c.Height), c.Hide,
                       c.On, c.Bitmap};
}

namespace wm {
// Painting over an inverted caret would leave it behind: it is taken off for the paint.
void CaretBeforePaint(TWnd* w) {
    TCaret& c = C();
    if (c.Owner != w || c.HiddenForPaint) return;
    c.HiddenForPaint = true;
    SetOn(false);
}

void CaretAfterPaint(TWnd* w) {
    TCaret& c = C();
    if (c.Owner != w || !c.HiddenForPaint) return;
    c.HiddenForPaint = false;
    if (c.Hide == 0) SetOn(true);
}

void ForgetWindowCaret(TWnd* w) {
    if (C().Owner == w) {
        // Clearing On first keeps DestroyCaret from inverting pixels in the buffer of a window
        // that is going away.
        C().On = false; // the pixels go with the window
        DestroyCaret();
    }
}
} // namespace wm
