#pragma once
// Opening URLs and documents through the desktop, as the platform's shell does. Only http,
// https, ftp and mailto addresses and files or folders that exist are opened; they are handed to
// the desktop's opener as one argument (never through a command line), and everything else fails.

#include "win/WinTypes.h"

#include <functional>

enum : int {
    SE_ERR_FNF = 2,
    SE_ERR_PNF = 3,
    SE_ERR_ACCESSDENIED = 5,
    SE_ERR_OOM = 8,
    SE_ERR_SHARE = 26,
    SE_ERR_ASSOCINCOMPLETE = 27,
    SE_ERR_NOASSOC = 31,
};

enum : DWORD { SEE_MASK_DEFAULT = 0, SEE_MASK_NOCLOSEPROCESS = 0x40, SEE_MASK_FLAG_NO_UI = 0x400 };

struct SHELLEXECUTEINFO {
    DWORD cbSize = sizeof(SHELLEXECUTEINFO);
    DWORD fMask = 0;
    HWND hwnd = nullptr;
    LPCWSTR lpVerb = nullptr;
    LPCWSTR lpFile = nullptr;
    LPCWSTR lpParameters = nullptr;
    LPCWSTR lpDirectory = nullptr;
    int nShow = 0;
    HINSTANCE hInstApp = nullptr; // > 32 on success, else the SE_ERR_ code
    HANDLE hProcess = nullptr;
};

// Returns a value above 32 on success, else an SE_ERR_ code (as an HINSTANCE, as the platform).
HINSTANCE ShellExecute(HWND Wnd, LPCWSTR Operation, LPCWSTR File, LPCWSTR Parameters, LPCWSTR Directory,
                       int ShowCmd);
BOOL ShellExecuteEx(SHELLEXECUTEINFO* Info);

// Whether the shell would open Target: an http, https, ftp or mailto address, or an existing
// file or folder. Verbs other than "open" (or none) are refused.
bool ShellCanOpen(const String& Verb, const String& Target);

// What actually starts the desktop's opener with the target as its one argument. Tests install a
// recording double; an empty function restores the real opener. Returns success.
using TShellOpener = std::function<bool(const String& Target)>;
void SetShellOpener(TShellOpener Opener);
