#pragma once
// Popup menus of the window manager: a list of command items and separators that
// TrackPopupMenu shows as a top-level popup window (class "#32768") and tracks with the mouse
// and the keyboard until an item is chosen or the menu is dismissed.

#include "win/WinUser.h"

inline constexpr UINT MF_STRING = 0x0000, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
// MF_POPUP: the item opens a sub-menu, whose HMENU is the item's identifier. MFT_RADIOCHECK: a
// checked item shows a bullet instead of a check mark. MF_DEFAULT: the menu's default item, drawn
// in bold (see SetMenuDefaultItem).
inline constexpr UINT MF_POPUP = 0x0010, MFT_RADIOCHECK = 0x0200, MF_DEFAULT = 0x1000;

inline constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000, TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000, TPM_VCENTERALIGN = 0x0010, TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100;

// Sent to a menu's popup window: answers the HMENU it shows.
inline constexpr UINT MN_GETHMENU = 0x01E1;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_POPUP_ALREADY_ACTIVE = 1446;

HMENU CreatePopupMenu();
// Destroys the sub-menus of its MF_POPUP items with it.
BOOL DestroyMenu(HMENU hMenu);
// Items: MF_STRING with a caption ("&" marks the accelerator, a tab starts the right-aligned
// part) or MF_SEPARATOR; MF_GRAYED/MF_DISABLED, MF_CHECKED and MFT_RADIOCHECK as usual; with
// MF_POPUP, uIDNewItem is the sub-menu's HMENU, which the menu then owns.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
int GetMenuItemCount(HMENU hMenu);
// (UINT)-1 for an item that opens a sub-menu.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// The sub-menu the item at the position opens, or null.
HMENU GetSubMenu(HMENU hMenu, int nPos);
// MF_GRAYED, MF_DISABLED, MF_CHECKED, MFT_RADIOCHECK, MF_DEFAULT, MF_SEPARATOR of an item;
// (UINT)-1 when there is none. For an item that opens a sub-menu: MF_POPUP and the item's low
// flags in the low byte, the sub-menu's item count in the high byte.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuString(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT uFlags);
// One default item per menu ((UINT)-1 for none); GetMenuDefaultItem answers (UINT)-1 when there
// is none. gmdiFlags is kept for the platform's signature.
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
// The screen rectangle of the item at position uItem while the menu is shown.
BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, RECT* lprcItem);
// Shows the menu at the screen point and runs until it closes. An MF_POPUP item opens its
// sub-menu beside it on a click, Enter, Right or its accelerator; Left or Escape closes the
// sub-menu again. With TPM_RETURNCMD the result is
// the chosen item's identifier (0 for none); otherwise TRUE, and the choice is posted to hWnd as
// WM_COMMAND unless TPM_NONOTIFY.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);

// Where a style engine takes over painting a shown menu: the whole client area of its window,
// with the item under the mouse or keyboard (-1 for none); items are found with GetMenuItemRect,
// GetMenuString and GetMenuState. Returning false (or leaving it unset) keeps the classic look.
extern bool (*PopupMenuPaintHook)(HWND Wnd, HMENU Menu, HDC DC, int Selected);
