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

// Special folders, answered from the desktop's folder conventions (XDG base directories):
// CSIDL_APPDATA is the user's configuration folder, CSIDL_LOCAL_APPDATA the user's data folder,
// CSIDL_PERSONAL the documents folder, CSIDL_DESKTOPDIRECTORY the desktop; CSIDL_WINDOWS and
// CSIDL_SYSTEM are the platform's Windows folder and its system folder.
enum : int {
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_APPDATA = 0x001A,
    CSIDL_LOCAL_APPDATA = 0x001C,
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_WINDOWS = 0x0024,
    CSIDL_SYSTEM = 0x0025,
    CSIDL_PROGRAM_FILES = 0x0026,
    CSIDL_PROFILE = 0x0028,
    CSIDL_FLAG_CREATE = 0x8000,
};
// Path must hold MAX_PATH (260) characters. CSIDL_FLAG_CREATE creates a missing folder.
HRESULT SHGetFolderPath(HWND Owner, int Folder, HANDLE Token, DWORD Flags, LPWSTR Path);
BOOL SHGetSpecialFolderPath(HWND Owner, LPWSTR Path, int Folder, BOOL Create);

// File information as the shell reports it. There are no shell icons here: icon requests leave
// hIcon null and the system image list is empty.
struct SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    Char szDisplayName[260];
    Char szTypeName[80];
};
using SHFILEINFO = SHFILEINFOW;
using TSHFileInfo = SHFILEINFOW;
enum : UINT {
    SHGFI_ICON = 0x000000100,
    SHGFI_DISPLAYNAME = 0x000000200,
    SHGFI_TYPENAME = 0x000000400,
    SHGFI_ATTRIBUTES = 0x000000800,
    SHGFI_SYSICONINDEX = 0x000004000,
    SHGFI_SMALLICON = 0x000000001,
    SHGFI_USEFILEATTRIBUTES = 0x000000010,
};
enum : DWORD { FILE_ATTRIBUTE_READONLY = 0x01, FILE_ATTRIBUTE_HIDDEN = 0x02, FILE_ATTRIBUTE_DIRECTORY = 0x10,
               FILE_ATTRIBUTE_NORMAL = 0x80 };
// Non-zero on success. The display name is the file's name; the type name is "File folder" for a
// folder, "<EXT> File" for a file with an extension and "File" without one. With
// SHGFI_USEFILEATTRIBUTES the path is not looked at on disk and FileAttributes says what it is.
DWORD_PTR SHGetFileInfo(LPCWSTR Path, DWORD FileAttributes, SHFILEINFOW* Info, UINT InfoSize, UINT Flags);
