#pragma once
// The desktop backend: each top-level window is a window of the desktop (through SDL2) showing
// its back buffer; the desktop's input, clipboard and audio reach the window manager through
// it. The SDL types stay inside its source file.

// Starts SDL's video and installs the backend; false (nothing installed) when no display can
// be opened. Must be called on the thread that runs the message loop.
bool InstallSdlBackend();
// Destroys every window, uninstalls the backend and shuts SDL down.
void RemoveSdlBackend();
