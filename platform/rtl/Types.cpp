/*
 * Free functions over TRect in the platform's call shape: each writes its result through the first
 * argument and returns a bool. Intersection, union and subtraction zero an empty result; the rest
 * return true.
 */
#include "rtl/Types.h"

#include <algorithm>

bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B) {
    // Overlap keeps the larger near edges and the smaller far edges. For example, (0,0,10,10) with
    // (5,5,20,20) gives (5,5,10,10). With (12,0,20,10), Left 12 passes Right 10, so the result is
    // zeroed and the call returns false.
    TRect r(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom));
    if (r.IsEmpty()) r = TRect();
    Dest = r;
    return !r.IsEmpty();
}

bool UnionRect(TRect& Dest, const TRect& A, const TRect& B) {
    if (A.IsEmpty()) Dest = B;
    else if (B.IsEmpty()) Dest = A;
    else
        Dest = TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                     std::max(A.Bottom, B.Bottom));
    if (Dest.IsEmpty()) Dest = TRect();
    return !Dest.IsEmpty();
}

bool OffsetRect(TRect& R, Integer DX, Integer DY) {
    R.Offset(DX, DY);
    return true;
}
bool InflateRect(TRect& R, Integer DX, Integer DY) {
    R.Inflate(DX, DY);
    return true;
}
bool SetRect(TRect& R, Integer Left, Integer Top, Integer Right, Integer Bottom) {
    R = TRect(Left, Top, Right, Bottom);
    return true;
}
bool SetRectEmpty(TRect& R) {
    R = TRect();
    return true;
}
bool CopyRect(TRect& Dest, const TRect& Src) {
    Dest = Src;
    return true;
}

// The platform subtracts only when B removes a whole side of A; otherwise A stays.
bool SubtractRect(TRect& Dest, const TRect& A, const TRect& B) {
    TRect r = A, i;
    if (!IntersectRect(i, A, B)) {
        Dest = A;
        return !A.IsEmpty();
    }
    // Full height touching the left edge: A (0,0,10,10) minus B (0,0,4,10) gives (4,0,10,10). If B
    // covers A, Left becomes 10 and the empty result is zeroed.
    if (i.Top == A.Top && i.Bottom == A.Bottom) {
        if (i.Left == A.Left) r.Left = i.Right;
        else if (i.Right == A.Right) r.Right = i.Left;
    } else if (i.Left == A.Left && i.Right == A.Right) {
        if (i.Top == A.Top) r.Top = i.Bottom;
        else if (i.Bottom == A.Bottom) r.Bottom = i.Top;
    }
    if (r.IsEmpty()) r = TRect();
    Dest = r;
    return !r.IsEmpty();
}
