/*
 * Installs one backend per process: SDL when a display variable is set and SDL installs, otherwise
 * a headless backend kept in gHeadless. gSdl and gHeadless make a repeated call return the backend
 * already installed.
 */
#include "backend/PlatformBackend.h"
#include "backend/Headless.h"
#include "backend/SdlBackend.h"

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<THeadlessBackend> gHeadless;
bool gSdl = false;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}
} // namespace

const char* InitPlatformBackend() {
    if (gSdl) return "sdl2";
    if (gHeadless) return "headless";
    if (HasDisplay() && InstallSdlBackend()) {
        gSdl = true;
        return "sdl2";
    }
    THeadlessOptions o;
    o.VirtualClock = false; // a program's timers run on real time even without a screen
    gHeadless = std::make_unique<THeadlessBackend>(o);
    return "headless";
}

void DonePlatformBackend() {
    if (gSdl) RemoveSdlBackend();
    gSdl = false;
    gHeadless.reset();
}
