/*
 * Maps the platform's scalar, handle, string-pointer and HRESULT names onto fixed-width standard
 * types and the runtime's own types, and supplies constexpr helpers that pack and unpack colours
 * and message parameters. Handles are opaque pointer types, so passing one kind where another is
 * expected fails to compile, while the GDI kinds still convert to the generic GDI object handle.
 */
#pragma once
// The Win32 scalar and handle types shared by the window manager, GDI and the system services.

#include "rtl/Types.h"

using BOOL = int;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using ATOM = std::uint16_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LPVOID = void*;
using LPCVOID = const void*;
using HRESULT = std::int32_t;
// Each failure code below has its top bit set, so it is negative as a 32-bit HRESULT; S_OK and
// S_FALSE are the only non-negative results defined here.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
using COLORREF = std::uint32_t;
using LPWSTR = Char*;
using LPCWSTR = const Char*;
using LPSTR = char*;
using LPCSTR = const char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are distinct opaque pointer types, so that an HDC cannot be passed as an HWND.
#define QOZ_DECLARE_HANDLE(name)                                                                  \
    struct name##__;                                                                              \
    using name = name##__*
QOZ_DECLARE_HANDLE(HWND);
QOZ_DECLARE_HANDLE(HDC);
QOZ_DECLARE_HANDLE(HMENU);
QOZ_DECLARE_HANDLE(HICON);
QOZ_DECLARE_HANDLE(HKEY);
QOZ_DECLARE_HANDLE(HMONITOR);
QOZ_DECLARE_HANDLE(HTHEME_);
// Complete, unlike the other handle structs, because the GDI handle structs derive from it; a
// derived pointer converts implicitly to HGDIOBJ but never back.
struct HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
// GDI object handles all convert to HGDIOBJ (SelectObject, DeleteObject), as on the platform.
#define QOZ_DECLARE_GDI_HANDLE(name)                                                              \
    struct name##__ : HGDIOBJ__ {};                                                               \
    using name = name##__*
QOZ_DECLARE_GDI_HANDLE(HPEN);
QOZ_DECLARE_GDI_HANDLE(HBRUSH);
QOZ_DECLARE_GDI_HANDLE(HFONT);
QOZ_DECLARE_GDI_HANDLE(HBITMAP);
QOZ_DECLARE_GDI_HANDLE(HRGN);
QOZ_DECLARE_GDI_HANDLE(HPALETTE);
using HANDLE = void*;
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HTHEME = std::intptr_t;

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;

using RECT = TRect;
using POINT = TPoint;
using SIZE = TSize;
using LPRECT = TRect*;
using LPPOINT = TPoint*;

// Red lands in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412, and GetRValue of that gives 0x12
// back.
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
inline constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
inline constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Going through LONG sign-extends on a 64-bit LPARAM, so MAKELPARAM(0, 0xFFFF) is -65536 rather
// than 0xFFFF0000; MAKEWPARAM skips LONG and stays zero-extended.
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(LONG(DWORD(lo) | (DWORD(hi) << 16))); }
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(DWORD(lo) | (DWORD(hi) << 16)); }
inline constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return LRESULT(LONG(DWORD(lo) | (DWORD(hi) << 16))); }
// The SHORT cast keeps negative coordinates: for lp = MAKELPARAM(WORD(-5), 10), GET_X_LPARAM gives
// -5 where LOWORD alone gives 65531.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return int(SHORT(LOWORD(std::uintptr_t(lp)))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return int(SHORT(HIWORD(std::uintptr_t(lp)))); }
