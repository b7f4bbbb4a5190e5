// Opens the probe window on the desktop backend and runs its message loop until it is closed
// (or for 60 seconds at most). Exit codes: 0 closed, 2 no display.

#include "ProbeWindow.h"
#include "backend/PlatformBackend.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* backend = InitPlatformBackend();
    if (std::strcmp(backend, "sdl2") != 0) {
        std::fprintf(stderr, "sdl_probe: no display (backend %s)\n", backend);
        return 2;
    }
    HWND w = CreateProbeWindow(40, 30, argc > 1 ? argv[1] : nullptr);
    SetTimer(w, 1, 60000, nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    DonePlatformBackend();
    return 0;
}
