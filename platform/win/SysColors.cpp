// The classic system colour table and its brushes.

#include "win/GdiInternal.h"

namespace {
// Indexed by system colour number and read by GetSysColor when no override is set. SetSysColors
// rewrites entries in place and masks each value to its low 24 bits.
COLORREF gColors[QOZ_SYSCOLOR_COUNT] = {
    RGB(212, 208, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(212, 208, 200), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(212, 208, 200), // COLOR_ACTIVEBORDER
    RGB(212, 208, 200), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(10, 36, 106),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),    // COLOR_3DDKSHADOW
    RGB(212, 208, 200), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // (unused entry 25)
    RGB(0, 0, 128),     // COLOR_HOTLIGHT
    RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),   // COLOR_MENUHILIGHT
    RGB(212, 208, 200), // COLOR_MENUBAR
};
// Stays empty until the first SysBrushObj call, which fills every slot at once.
gdi::TBrushObj* gBrushes[QOZ_SYSCOLOR_COUNT] = {};
} // namespace

namespace gdi {
// Creates all the system brushes together, once, under call_once. Each brush is marked Stock and
// registered. An out-of-range index returns null before any brush is created. Later colour changes
// update Color on these same objects, so an HBRUSH already handed out keeps pointing at a live
// brush.
TBrushObj* SysBrushObj(int i) {
    if (i < 0 || i >= QOZ_SYSCOLOR_COUNT) return nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int k = 0; k < QOZ_SYSCOLOR_COUNT; ++k) {
            auto* b = new TBrushObj;
            b->Color = gColors[k];
            b->Stock = true;
            gBrushes[k] = b;
            RegisterObj(b);
        }
    });
    return gBrushes[i];
}
} // namespace gdi

namespace {
// This is the caller's array itself and is not copied. It is indexed up to QOZ_SYSCOLOR_COUNT - 1,
// so it must hold that many entries for as long as it stays set.
const COLORREF* gOverride = nullptr;
gdi::TBrushObj* gOverrideBrushes[QOZ_SYSCOLOR_COUNT] = {};
} // namespace

// Passing null only clears the pointer and leaves the override brushes allocated. Setting an array
// again reuses those brushes and refreshes only their colours, so handles returned earlier by
// GetSysColorBrush stay the same objects.
void SetSysColorOverride(const COLORREF* Colors) {
    gOverride = Colors;
    if (!Colors) return;
    for (int k = 0; k < QOZ_SYSCOLOR_COUNT; ++k) {
        if (!gOverrideBrushes[k]) {
            gOverrideBrushes[k] = new gdi::TBrushObj;
            gOverrideBrushes[k]->Stock = true;
            gdi::RegisterObj(gOverrideBrushes[k]);
        }
        gOverrideBrushes[k]->Color = Colors[k] & 0xFFFFFF;
    }
}

const COLORREF* SysColorOverride() { return gOverride; }

DWORD GetSysColor(int i) {
    if (i < 0 || i >= QOZ_SYSCOLOR_COUNT) return 0;
    // Override entries are masked when read. Table entries need no masking because SetSysColors
    // already masked them.
    return gOverride ? gOverride[i] & 0xFFFFFF : gColors[i];
}

HBRUSH GetSysColorBrush(int i) {
    // An out-of-range index skips this branch even with an override set, and SysBrushObj then
    // returns null.
    if (gOverride && i >= 0 && i < QOZ_SYSCOLOR_COUNT)
        return reinterpret_cast<HBRUSH>(static_cast<gdi::TObj*>(gOverrideBrushes[i]));
    return reinterpret_cast<HBRUSH>(static_cast<gdi::TObj*>(gdi::SysBrushObj(i)));
}

BOOL SetSysColors(int n, const INT* idx, const COLORREF* values) {
    // A count of zero with null arrays is accepted and returns TRUE without changing anything.
    if (n < 0 || (n > 0 && (!idx || !values))) return FALSE;
    for (int k = 0; k < n; ++k) {
        // Bad indices are skipped silently, and the call still returns TRUE.
        if (idx[k] < 0 || idx[k] >= QOZ_SYSCOLOR_COUNT) continue;
        gColors[idx[k]] = values[k] & 0xFFFFFF;
        // The system brushes follow their colours, as the platform's do.
        if (gdi::TBrushObj* b = gdi::SysBrushObj(idx[k])) b->Color = gColors[idx[k]];
    }
    return TRUE;
}
