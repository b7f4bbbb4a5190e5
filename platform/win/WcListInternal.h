#pragma once
// Shared between the list box and the combo box that owns a drop-down list.

#include "win/WcStdCtrls2.h"

#include <set>
#include <vector>

namespace wm {

// Private messages from a drop-down list to its combo box.
inline constexpr UINT WM_LBTRACKPOINT_INTERNAL = 0x0131F; // the list's selection moved
inline constexpr UINT WM_LBBUTTONDOWN_INTERNAL = 0x01320; // wParam: outside the list
inline constexpr UINT WM_LBBUTTONUP_INTERNAL = 0x01321;   // wParam: outside the list

struct TListBox {
    struct TItem {
        String Text;
        ULONG_PTR Data = 0;
        bool Sel = false;
        int Height = 0;
    };
    HWND Wnd = nullptr;
    HWND Combo = nullptr; // set for a combo box's drop-down list
    std::vector<TItem> Items;
    int NoDataCount = 0;
    std::set<int> NoDataSel;
    int Cur = -1;    // the selection of a single-selection list
    int Caret = -1;  // the item with the focus rectangle
    int Anchor = -1; // where a range selection starts
    int Top = 0;
    int ItemHeight = 13;
    int ColumnWidth = 0;
    int HExtent = 0;
    int XOffset = 0;
    HFONT Font = nullptr;
    bool Focused = false;
    bool Tracking = false;
    bool InIntegral = false;
    // The scroll bars asked for at creation; hiding a bar clears its style bit.
    bool WantV = false, WantH = false;
};

// The most characters an edit's buffer holds, whatever its limit says; text that would grow
// past it is refused with EN_ERRSPACE. Tests lower it to reach that path.
extern std::size_t EditBufferLimit;

TListBox* GetListBox(HWND h);
void RegisterListBoxClasses();
void RegisterComboBoxClass();

} // namespace wm
