#pragma once
// Windows of other processes. Every process with a window manager claims a process tag that is
// unique among the running processes of the user; it is part of every window handle, so a handle
// written to shared memory by one process names the same window in another. Sending to such a
// handle goes over a local socket to the owner, whose user-interface thread delivers the message
// and answers with its result. Internal to the window manager.

#include "win/WinTypes.h"

namespace wm {

// This process's tag (1..255), claimed on first use; 0 when no tag could be claimed (then
// handles are private to the process).
unsigned ProcessTag();
inline unsigned TagOfHandle(HWND h) { return unsigned((std::uintptr_t(h) >> 24) & 0xFF); }
// Whether h names a window of another live or dead process (a tag that is not ours).
bool IsForeignHandle(HWND h);
// Starts answering other processes (once; from the user-interface thread's first window).
void StartCrossProcessListener();
// SendMessage to another process's window. Only messages whose parameters are plain values
// cross: WM_COPYDATA (its block is copied), WM_NULL, WM_CLOSE and the application's own ranges
// (WM_USER and up). Answers false (with GetLastError set) when the window or its process is gone
// or the message cannot cross.
bool CrossProcessSend(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
bool CrossProcessIsWindow(HWND h);

} // namespace wm
