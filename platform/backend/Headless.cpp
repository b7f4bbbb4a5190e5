/*
 * Records what the window manager asks of a screen instead of showing anything. Each surface is a
 * small record of window, rectangle and visibility; presents are only counted; and sounds, beeps
 * and the last cursor are kept for tests to read. The window manager calls the static functions in
 * FTable, and these reach the live object through gInstance. The constructor sets gInstance,
 * installs the virtual clock if asked, installs the table and resets window state; the destructor
 * undoes these steps in reverse. Pixels are read back from the window manager's own back buffers.
 */
#include "backend/Headless.h"

#include <algorithm>
#include <cairo.h>

namespace {
// Set by the constructor and cleared by the destructor. The callbacks that check it do nothing
// while it is null.
THeadlessBackend* gInstance = nullptr;
}

THeadlessBackend* THeadlessBackend::Instance() { return gInstance; }

THeadlessBackend::THeadlessBackend(THeadlessOptions Options) : FOptions(Options), FVirtual(Options.VirtualClock) {
    FTable.Name = "headless";
    FTable.ScreenSize = &DoScreenSize;
    FTable.CreateSurface = &DoCreate;
    FTable.DestroySurface = &DoDestroy;
    FTable.ShowSurface = &DoShow;
    FTable.MoveSurface = &DoMove;
    FTable.Present = &DoPresent;
    FTable.WaitEvents = &DoWait;
    FTable.SetCursor = &DoSetCursor;
    FTable.PlaySoundData = &DoPlay;
    FTable.Beep = &DoBeep;
    // gInstance is set before the table is installed and state is reset, so callbacks made during
    // those calls already find this object.
    gInstance = this;
    if (FVirtual) SetClock(&FClock);
    SetWinBackend(&FTable);
    WinResetState();
}

THeadlessBackend::~THeadlessBackend() {
    // The reset runs while the table is still installed, so destroying the windows reaches
    // DoDestroy. Surfaces still left afterwards are deleted below.
    WinResetState();
    SetWinBackend(nullptr);
    if (FVirtual) SetClock(nullptr);
    for (TSurface* s : FSurfaces) delete s;
    gInstance = nullptr;
}

TSize THeadlessBackend::DoScreenSize() { return gInstance ? gInstance->ScreenSize() : TSize(1920, 1080); }

void* THeadlessBackend::DoCreate(HWND w, const TRect& r, DWORD, DWORD) {
    if (!gInstance) return nullptr;
    auto* s = new TSurface{w, r};
    gInstance->FSurfaces.push_back(s);
    return s;
}

void THeadlessBackend::DoDestroy(void* p) {
    if (!gInstance) return;
    auto& v = gInstance->FSurfaces;
    // A pointer this backend never handed out is ignored, not deleted.
    auto it = std::find(v.begin(), v.end(), static_cast<TSurface*>(p));
    if (it != v.end()) {
        delete *it;
        v.erase(it);
    }
}

void THeadlessBackend::DoShow(void* p, bool show) { static_cast<TSurface*>(p)->Visible = show; }
void THeadlessBackend::DoMove(void* p, const TRect& r) { static_cast<TSurface*>(p)->Rect = r; }

void THeadlessBackend::DoPresent(void*, const std::uint32_t*, int, int, int, const TRect&) {
    // Only the count changes; the pixels stay in the window manager's back buffer, where SavePng
    // and Pixel read them.
    if (gInstance) gInstance->FPresents++;
}

// Nothing arrives from outside a headless session: with the virtual clock, waiting for the
// next due time is moving the clock there.
bool THeadlessBackend::DoWait(int timeoutMs) {
    // With the real clock, or with a negative (unbounded) timeout, this reports false. With the
    // virtual clock, a timeout of 16 moves the clock forward 16 ms.
    if (!gInstance || !gInstance->FVirtual || timeoutMs < 0) return false;
    gInstance->FClock.AdvanceMilliseconds(UInt64(timeoutMs));
    return true;
}

void THeadlessBackend::DoSetCursor(unsigned id) {
    if (gInstance) gInstance->FCursor = id;
}

// The request is recorded; there is no output device, so nothing waits for it to finish.
bool THeadlessBackend::DoPlay(const void* data, std::size_t size, bool loop) {
    if (!gInstance) return false;
    const auto* p = static_cast<const unsigned char*>(data);
    // A null data pointer gives an empty range, which is recorded as an empty Data.
    gInstance->FSounds.push_back(TPlayedSound{std::vector<unsigned char>(p, p ? p + size : p), loop});
    return true;
}

void THeadlessBackend::DoBeep(UINT type) {
    if (gInstance) gInstance->FBeeps.push_back(type);
}

bool THeadlessBackend::SurfaceVisible(HWND w) const {
    // Returns the first record whose window matches; an unknown window gives false here and an
    // empty rectangle in SurfaceRect.
    for (TSurface* s : FSurfaces)
        if (s->Wnd == w) return s->Visible;
    return false;
}

TRect THeadlessBackend::SurfaceRect(HWND w) const {
    for (TSurface* s : FSurfaces)
        if (s->Wnd == w) return s->Rect;
    return TRect();
}

bool THeadlessBackend::SavePng(HWND w, const std::string& file) const {
    HWND top = GetAncestor(w, GA_ROOT);
    TBackBufferView v;
    if (!top || !GetWindowBackBuffer(top, v) || v.Width <= 0 || v.Height <= 0) return false;
    // Cairo wraps the back buffer's pixels in place, using its stride in bytes, and the surface is
    // destroyed before returning.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(v.Bits)), CAIRO_FORMAT_RGB24, v.Width, v.Height,
        v.Stride);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
              cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

std::uint32_t THeadlessBackend::Pixel(HWND w, int x, int y) const {
    HWND top = GetAncestor(w, GA_ROOT);
    TBackBufferView v;
    // 0xFF000000 marks a pixel that cannot be read; real pixels are masked to 24 bits, so this
    // value never collides with one.
    if (!top || !GetWindowBackBuffer(top, v)) return 0xFF000000u;
    POINT p{x, y};
    // Client coordinates become screen coordinates, then the root window's screen origin is
    // subtracted. Example: a root at (100,50) and a point mapping to (130,80) read back-buffer
    // pixel (30,30).
    MapWindowPoints(w, nullptr, &p, 1);
    RECT r;
    GetWindowRect(top, &r);
    p.X -= r.Left;
    p.Y -= r.Top;
    if (p.X < 0 || p.Y < 0 || p.X >= v.Width || p.Y >= v.Height) return 0xFF000000u;
    // A row is Stride / 4 pixels wide.
    return v.Bits[std::size_t(p.Y) * (v.Stride / 4) + p.X] & 0xFFFFFF;
}
