#pragma once
// Geometry records shared by the whole platform: TPoint, TSize, TRect (the same layout as the
// window manager's POINT, SIZE and RECT), and the colour value type.

#include "rtl/System.h"

struct TPoint {
    Integer X = 0;
    Integer Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(Integer AX, Integer AY) : X(AX), Y(AY) {}
    constexpr bool operator==(const TPoint&) const = default;
    constexpr TPoint operator+(const TPoint& o) const { return {X + o.X, Y + o.Y}; }
    constexpr TPoint operator-(const TPoint& o) const { return {X - o.X, Y - o.Y}; }
    constexpr void Offset(Integer DX, Integer DY) { X += DX, Y += DY; }
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;
    constexpr TSize() = default;
    constexpr TSize(Integer W, Integer H) : cx(W), cy(H) {}
    constexpr bool operator==(const TSize&) const = default;
    constexpr Integer Width() const { return cx; }
    constexpr Integer Height() const { return cy; }
};

// Right and Bottom are exclusive, as on the platform.
struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(Integer L, Integer T, Integer R, Integer B) : Left(L), Top(T), Right(R), Bottom(B) {}
    constexpr TRect(const TPoint& TopLeft, const TPoint& BottomRight)
        : Left(TopLeft.X), Top(TopLeft.Y), Right(BottomRight.X), Bottom(BottomRight.Y) {}
    constexpr bool operator==(const TRect&) const = default;

    constexpr Integer Width() const { return Right - Left; }
    constexpr Integer Height() const { return Bottom - Top; }
    constexpr void SetWidth(Integer W) { Right = Left + W; }
    constexpr void SetHeight(Integer H) { Bottom = Top + H; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    constexpr TPoint CenterPoint() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }
    constexpr TSize Size() const { return {Width(), Height()}; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(const TPoint& P) const {
        return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom;
    }
    constexpr void Offset(Integer DX, Integer DY) { Left += DX, Right += DX, Top += DY, Bottom += DY; }
    constexpr void Inflate(Integer DX, Integer DY) { Left -= DX, Right += DX, Top -= DY, Bottom += DY; }
    constexpr void NormalizeRect() {
        if (Left > Right) std::swap(Left, Right);
        if (Top > Bottom) std::swap(Top, Bottom);
    }
};

constexpr TPoint Point(Integer X, Integer Y) { return {X, Y}; }
constexpr TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) { return {Left, Top, Right, Bottom}; }
constexpr TRect Bounds(Integer Left, Integer Top, Integer Width, Integer Height) {
    return {Left, Top, Left + Width, Top + Height};
}
constexpr bool PtInRect(const TRect& R, const TPoint& P) { return R.Contains(P); }
constexpr bool IsRectEmpty(const TRect& R) { return R.IsEmpty(); }
constexpr bool EqualRect(const TRect& A, const TRect& B) { return A == B; }
// IntersectRect and UnionRect answer whether the result is non-empty; an empty result is
// all zeros, as on the platform.
bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B);
bool UnionRect(TRect& Dest, const TRect& A, const TRect& B);
bool OffsetRect(TRect& R, Integer DX, Integer DY);
bool InflateRect(TRect& R, Integer DX, Integer DY);
bool SetRect(TRect& R, Integer Left, Integer Top, Integer Right, Integer Bottom);
bool SetRectEmpty(TRect& R);
bool CopyRect(TRect& Dest, const TRect& Src);
bool SubtractRect(TRect& Dest, const TRect& A, const TRect& B);

// Colours: 0x00BBGGRR for RGB values; system colours have the high byte 0xFF and index the
// system colour table; clNone and clDefault are the platform's special values. The named
// colours and conversions live with the graphics classes.
using TColor = Integer;
using TColorRef = Cardinal;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
