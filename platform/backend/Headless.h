#pragma once
// The headless backend: top-level windows exist only as back buffers on a virtual screen,
// input is injected, the clock is virtual, and any window can be saved as a PNG. Tests and
// benchmarks create one THeadlessBackend for their lifetime (one at a time).

#include "rtl/Clock.h"
#include "win/Backend.h"

#include <string>
#include <vector>

struct THeadlessOptions {
    int ScreenWidth = 1920;
    int ScreenHeight = 1080;
    bool VirtualClock = true; // false: the real clock (benchmarks)
};

class THeadlessBackend {
public:
    explicit THeadlessBackend(THeadlessOptions Options = THeadlessOptions());
    // Destroys every window and resets the window manager, then uninstalls itself.
    ~THeadlessBackend();
    THeadlessBackend(const THeadlessBackend&) = delete;
    THeadlessBackend& operator=(const THeadlessBackend&) = delete;

    static THeadlessBackend* Instance();
    TVirtualClock* Clock() { return FVirtual ? &FClock : nullptr; }
    TSize ScreenSize() const { return {FOptions.ScreenWidth, FOptions.ScreenHeight}; }

    // Writes the back buffer of Wnd's top-level window as a PNG (UTF-8 path).
    bool SavePng(HWND Wnd, const std::string& FileName) const;
    // A pixel (0x00RRGGBB) of Wnd's top-level back buffer, at Wnd's client coordinates.
    std::uint32_t Pixel(HWND Wnd, int X, int Y) const;

    // What reached the screen side.
    unsigned CursorId() const { return FCursor; }
    int PresentCount() const { return FPresents; }
    const std::vector<UINT>& Beeps() const { return FBeeps; }
    // Sounds handed to the audio output, in order; an empty Data is a stop request.
    struct TPlayedSound {
        std::vector<unsigned char> Data;
        bool Loop = false;
    };
    const std::vector<TPlayedSound>& Sounds() const { return FSounds; }
    bool SurfaceVisible(HWND Wnd) const;
    TRect SurfaceRect(HWND Wnd) const;

private:
    struct TSurface {
        HWND Wnd;
        TRect Rect;
        bool Visible = false;
    };
    static TSize DoScreenSize();
    static void* DoCreate(HWND, const TRect&, DWORD, DWORD);
    static void DoDestroy(void*);
    static void DoShow(void*, bool);
    static void DoMove(void*, const TRect&);
    static void DoPresent(void*, const std::uint32_t*, int, int, int, const TRect&);
    static bool DoWait(int);
    static void DoSetCursor(unsigned);
    static bool DoPlay(const void*, std::size_t, bool);
    static void DoBeep(UINT);

    THeadlessOptions FOptions;
    bool FVirtual;
    TVirtualClock FClock;
    TWinBackend FTable{};
    std::vector<TSurface*> FSurfaces;
    unsigned FCursor = 0;
    int FPresents = 0;
    std::vector<UINT> FBeeps;
    std::vector<TPlayedSound> FSounds;
};
