/*
 * Classifies a point against a rectangle's inner margin band as a sizing hit-test code.
 */
#include "controls/intfQOZControlPosSize.h"

LRESULT QOZControlSizingHitTest(HWND, const TPoint& Pt, const TRect& Rect, Byte Margin) {
    const TRect r(Rect.Left + Margin, Rect.Top + Margin, Rect.Right - Margin, Rect.Bottom - Margin);
    // Corners win over edges. For example, Rect 0,0,100,100 with Margin 4 gives an inner 4..96,
    // and 98,98 is HTBOTTOMRIGHT.
    if (Pt.Y > r.Bottom) return Pt.X > r.Right ? HTBOTTOMRIGHT : Pt.X < r.Left ? HTBOTTOMLEFT : HTBOTTOM;
    if (Pt.Y < r.Top) return Pt.X > r.Right ? HTTOPRIGHT : Pt.X < r.Left ? HTTOPLEFT : HTTOP;
    if (Pt.X > r.Right) return HTRIGHT;
    if (Pt.X < r.Left) return HTLEFT;
    return HTNOWHERE;
}
