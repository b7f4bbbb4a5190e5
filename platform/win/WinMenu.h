#pragma once
// Popup menus of the window manager: a list of command items and separators that
// TrackPopupMenu shows as a top-level popup window (class "#32768") and tracks with the mouse
// and the keyboard until an item is chosen or the menu is dismissed.

#include "win/WinUser.h"

inline constexpr UINT MF_STRING = 0x0000, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

inline constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000, TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000, TPM_VCENTERALIGN = 0x0010, TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100;

// Sent to a menu's popup window: answers the HMENU it shows.
inline constexpr UINT MN_GETHMENU = 0x01E1;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_POPUP_ALREADY_ACTIVE = 1446;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu);
// Items: MF_STRING with a caption ("&" marks the accelerator, a tab starts the right-aligned
// part) or MF_SEPARATOR; MF_GRAYED/MF_DISABLED and MF_CHECKED as usual.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos);
// MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR of an item; (UINT)-1 when there is none.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuString(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT uFlags);
// The screen rectangle of the item at position uItem while the menu is shown.
BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, RECT* lprcItem);
// Shows the menu at the screen point and runs until it closes. With TPM_RETURNCMD the result is
// the chosen item's identifier (0 for none); otherwise TRUE, and the choice is posted to hWnd as
// WM_COMMAND unless TPM_NONOTIFY.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);

// Where a style engine takes over painting a shown menu: the whole client area of its window,
// with the item under the mouse or keyboard (-1 for none); items are found with GetMenuItemRect,
// GetMenuString and GetMenuState. Returning false (or leaving it unset) keeps the classic look.
extern bool (*PopupMenuPaintHook)(HWND Wnd, HMENU Menu, HDC DC, int Selected);
