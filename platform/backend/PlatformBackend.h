#pragma once
// The backend a program runs on, picked once at start: the desktop (SDL2) when a display is
// available, the headless backend (real clock, nothing shown) otherwise.

// Installs the backend and returns its name ("sdl2" or "headless"); calling it again returns
// the one already installed.
const char* InitPlatformBackend();
// Uninstalls it (destroying every window); the program may call it before exiting.
void DonePlatformBackend();
