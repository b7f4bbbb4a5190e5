// Theme services: element drawing, measures and colours. Each operation resolves the caller's
// mode first and takes one road: the style services (and the visual-theme library under the
// system style), the current renderer, or a fixed fallback.
#include "graphics/QOZThemes.h"

#include "win/WinGdi.h"

namespace {
// Each operation fetches the style services afresh through this accessor instead of keeping a
// pointer of its own.
TCustomStyleServices* SS() { return VclStyleServices(); }
// The theme handle the style services hold for an element; the raw visual-theme calls below take
// this handle in place of the element.
HTHEME ThemeOf(TThemedElement Element) { return SS()->Theme(Element); }
// Under a custom style the style engine measures and draws text; under the system style the
// visual-theme library would.
bool CustomStyleText() { return SS()->Enabled() && !SS()->IsSystemStyle(); }
} // namespace

// Expands to one DrawElement overload for each detail family F named by QOZ_THEMED_FAMILIES. The
// platform road turns the family value into element details through the style services. The native
// road hands the family value itself to the current renderer. Any other mode draws nothing.
#define QOZ_SERVICES_DRAW(F)                                                                      \
    void TQOZThemeServices::DrawElement(TQOZThemeMode Mode, HDC DC, F Detail, const TRect& R, const TRect* ClipRect) { \
        switch (UseTheme(Mode)) {                                                                 \
        case ttmPlatform: SS()->DrawElement(DC, SS()->GetElementDetails(Detail), R, ClipRect, 0); break; \
        case ttmNative: FCurrentRenderer->DrawElement(DC, Detail, R, ClipRect); break;           \
        default: break;                                                                           \
        }                                                                                         \
    }
QOZ_THEMED_FAMILIES(QOZ_SERVICES_DRAW)
#undef QOZ_SERVICES_DRAW

void TQOZThemeServices::DrawElement(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, const TRect& R,
    const TRect* ClipRect) {
    // Takes the same two roads as the family overloads, but the details are already resolved, so
    // neither side looks them up.
    switch (UseTheme(Mode)) {
    case ttmPlatform: SS()->DrawElement(DC, Details, R, ClipRect, 0); break;
    case ttmNative: FCurrentRenderer->DrawElement(DC, Details, R, ClipRect); break;
    default: break;
    }
}

TRect TQOZThemeServices::ContentRect(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details,
    const TRect& BoundingRect) {
    // The bounding rectangle is returned unchanged whenever there is no better answer: when the
    // style services report failure, or when the mode takes neither road. The native road's result
    // is returned as it stands.
    switch (UseTheme(Mode)) {
    case ttmPlatform: {
        TRect r;
        return SS()->GetElementContentRect(DC, Details, BoundingRect, r) ? r : BoundingRect;
    }
    case ttmNative: return FCurrentRenderer->ContentRect(DC, Details, BoundingRect);
    default: return BoundingRect;
    }
}

// Asks the visual-theme library directly with TS_TRUE sizing and reports success only on S_OK.
// GetThemePartSizeNew differs only on the platform road. On the default road Size is left as
// passed and false is returned.
bool TQOZThemeServices::GetThemePartSize(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId,
    TSize& Size) {
    switch (UseTheme(Mode)) {
    case ttmPlatform: return ::GetThemePartSize(ThemeOf(Detail), DC, iPartId, iStateId, nullptr, TS_TRUE, &Size) == S_OK;
    case ttmNative: return FCurrentRenderer->GetThemePartSize(DC, Detail, iPartId, iStateId, Size);
    default: return false;
    }
}

// Unpacks the details into element, part and state. Every Details overload below follows this same
// pattern.
bool TQOZThemeServices::GetThemePartSize(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details, TSize& Size) {
    return GetThemePartSize(Mode, DC, Details.Element, Details.Part, Details.State, Size);
}

// Differs from GetThemePartSize only on the platform road. There it asks the style services for
// the esActual size of the details built from the three values, instead of calling the
// visual-theme library.
bool TQOZThemeServices::GetThemePartSizeNew(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId,
    int iStateId, TSize& Size) {
    switch (UseTheme(Mode)) {
    case ttmPlatform:
        return SS()->GetElementSize(DC, TThemedElementDetails{Detail, iPartId, iStateId}, esActual, Size, 0);
    case ttmNative: return FCurrentRenderer->GetThemePartSize(DC, Detail, iPartId, iStateId, Size);
    default: return false;
    }
}

bool TQOZThemeServices::GetThemePartSizeNew(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details,
    TSize& Size) {
    return GetThemePartSizeNew(Mode, DC, Details.Element, Details.Part, Details.State, Size);
}

// Zero is returned when the mode takes neither road, so a caller cannot tell that case apart from
// a real size of zero.
Integer TQOZThemeServices::GetThemeSysSize(TQOZThemeMode Mode, TThemedElement Detail, int iSizeId) {
    switch (UseTheme(Mode)) {
    case ttmPlatform: return ::GetThemeSysSize(ThemeOf(Detail), iSizeId);
    case ttmNative: return FCurrentRenderer->GetThemeSysSize(Detail, iSizeId);
    default: return 0;
    }
}

// Font is written only by the road taken. On the default road it is left as passed and false is
// returned.
bool TQOZThemeServices::GetThemeFont(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId,
    int iPropId, LOGFONTW& Font) {
    switch (UseTheme(Mode)) {
    case ttmPlatform: return ::GetThemeFont(ThemeOf(Detail), DC, iPartId, iStateId, iPropId, &Font) == S_OK;
    case ttmNative: return FCurrentRenderer->GetThemeFont(DC, Detail, iPartId, iStateId, iPropId, Font);
    default: return false;
    }
}

// Only the native and default roads return from inside the switch. The platform road breaks out so
// the code below can choose between the visual-theme library and the style engine.
bool TQOZThemeServices::GetThemeTextExtent(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId,
    int iStateId, const String& Text, int CharCount, DWORD dwTextFlags, const TRect* BoundingRect, TRect& ExtentRect) {
    switch (UseTheme(Mode)) {
    case ttmPlatform: break;
    case ttmNative:
        return FCurrentRenderer->GetThemeTextExtent(DC, Detail, iPartId, iStateId, Text, CharCount, dwTextFlags,
            BoundingRect, ExtentRect);
    default: return false;
    }
    // With styles disabled or under the system style, the visual-theme library measures, and it
    // receives CharCount and the bounding rectangle itself.
    if (!CustomStyleText())
        return ::GetThemeTextExtent(ThemeOf(Detail), DC, iPartId, iStateId, Text.c_str(), CharCount, dwTextFlags,
                   BoundingRect, &ExtentRect) == S_OK;
    TThemedElementDetails details{Detail, iPartId, iStateId};
    // The platform text flags are converted to the style engine's format set. Whether a bounding
    // rectangle was given decides which GetTextExtent overload runs.
    TTextFormat flags = TTextFormatFlags(dwTextFlags);
    bool measured = BoundingRect ? SS()->GetTextExtent(DC, details, Text, flags, *BoundingRect, ExtentRect)
                                 : SS()->GetTextExtent(DC, details, Text, flags, ExtentRect);
    // If the style engine cannot measure, the method still reports success, using the plain
    // measure below.
    if (measured) return true;
    // The plain measure of the whole text, kept inside the bounding rectangle.
    TSize size;
    // This measure covers the whole of Text in the font selected into DC, and it ignores CharCount
    // and every text flag.
    GetTextExtentPoint32(DC, Text.c_str(), int(Text.size()), &size);
    ExtentRect = TRect(0, 0, size.cx, size.cy);
    // Example: a 50 by 16 extent with bounding (10,20,40,30) is first moved to (10,20,60,36), then
    // clipped to (10,20,40,30). The left and top edges are only moved, never clipped.
    if (BoundingRect) {
        ExtentRect.Offset(BoundingRect->Left, BoundingRect->Top);
        if (ExtentRect.Right > BoundingRect->Right) ExtentRect.Right = BoundingRect->Right;
        if (ExtentRect.Bottom > BoundingRect->Bottom) ExtentRect.Bottom = BoundingRect->Bottom;
    }
    return true;
}

bool TQOZThemeServices::GetThemeTextExtent(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details,
    const String& Text, int CharCount, DWORD dwTextFlags, const TRect* BoundingRect, TRect& ExtentRect) {
    return GetThemeTextExtent(Mode, DC, Details.Element, Details.Part, Details.State, Text, CharCount, dwTextFlags,
        BoundingRect, ExtentRect);
}

bool TQOZThemeServices::GetThemeBackgroundExtent(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartID,
    int iStateID, const TRect& ContentRect, TRect& ExtentRect) {
    switch (UseTheme(Mode)) {
    case ttmPlatform:
        return ::GetThemeBackgroundExtent(ThemeOf(Detail), DC, iPartID, iStateID, &ContentRect, &ExtentRect) == S_OK;
    case ttmNative:
        return FCurrentRenderer->GetThemeBackgroundExtent(DC, Detail, iPartID, iStateID, ContentRect, ExtentRect);
    default: return false;
    }
}

bool TQOZThemeServices::GetThemeBackgroundExtent(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details,
    const TRect& ContentRect, TRect& ExtentRect) {
    return GetThemeBackgroundExtent(Mode, DC, Details.Element, Details.Part, Details.State, ContentRect, ExtentRect);
}

TColor TQOZThemeServices::GetThemeColor(TQOZThemeMode Mode, TThemedElement Detail, int iPartId, int iStateId,
    int iPropId) {
    switch (UseTheme(Mode)) {
    case ttmPlatform: {
        // The colour properties 3801..3827 map one to one onto the element colours.
        int ord = Byte(Byte(iPropId & 0xFF) - 0xD9);
        // ord comes from the low byte of the property id alone: 3801 has low byte 0xD9 and gives
        // 0, and 3803 gives 2. A low byte under 0xD9 wraps round in the byte subtraction to a high
        // ordinal, and this check caps every ordinal at ecBodyTextColor.
        if (ord > ecBodyTextColor) return clNone;
        TColor color = clNone;
        // A colour the style services cannot supply also comes back as clNone. On the native road,
        // by contrast, the renderer's value is passed through unchanged.
        if (SS()->GetElementColor(TThemedElementDetails{Detail, iPartId, iStateId}, TElementColor(ord), color))
            return color;
        return clNone;
    }
    case ttmNative: return TColor(FCurrentRenderer->GetThemeColor(Detail, iPartId, iStateId, iPropId));
    default: return clNone;
    }
}

TColor TQOZThemeServices::GetThemeColor(TQOZThemeMode Mode, const TThemedElementDetails& Details, int iPropId) {
    return GetThemeColor(Mode, Details.Element, Details.Part, Details.State, iPropId);
}

TColor TQOZThemeServices::GetThemeSysColor(TQOZThemeMode Mode, TThemedElement Detail, int ColorID) {
    switch (UseTheme(Mode)) {
    case ttmPlatform:
        // COLOR_WINDOW is the background of edits, which a style keeps as its own colour.
        if (ColorID == COLOR_WINDOW) return SS()->GetStyleColor(scEdit);
        // Other ids are tagged with the high byte 0xFF000000 so that GetSystemColor reads them as
        // a system-colour index. For example, COLOR_BTNFACE (15) becomes 0xFF00000F.
        return SS()->GetSystemColor(TColor(Cardinal(ColorID) | 0xFF000000u));
    // The renderer is given the raw platform id, without the tag.
    case ttmNative: return TColor(FCurrentRenderer->GetThemeSysColor(Detail, ColorID));
    default: return clNone;
    }
}

void TQOZThemeServices::DrawThemeParentBackground(TQOZThemeMode Mode, HWND Wnd, HDC DC, const TRect* ARect) {
    switch (UseTheme(Mode)) {
    // Even under a custom style, this goes straight to the visual-theme library; there is no
    // style-engine branch here as there is for text.
    case ttmPlatform: ::DrawThemeParentBackground(Wnd, DC, ARect); break;
    case ttmNative: FCurrentRenderer->DrawThemeParentBackground(Wnd, DC, ARect); break;
    default: break;
    }
}

bool TQOZThemeServices::DrawThemeEdge(TQOZThemeMode Mode, HDC DC, TThemedElement Detail, int iPartId, int iStateId,
    const TRect& pDestRect, UINT uEdge, UINT uFlags, TRect* pContentRect) {
    switch (UseTheme(Mode)) {
    case ttmPlatform:
        // pContentRect may be null, and either road receives it unchanged.
        return ::DrawThemeEdge(ThemeOf(Detail), DC, iPartId, iStateId, &pDestRect, uEdge, uFlags, pContentRect) == S_OK;
    case ttmNative:
        return FCurrentRenderer->DrawThemeEdge(DC, Detail, iPartId, iStateId, pDestRect, uEdge, uFlags, pContentRect);
    default: return false;
    }
}

void TQOZThemeServices::DrawThemeText(TQOZThemeMode Mode, HDC DC, const TThemedElementDetails& Details,
    const String& Text, int CharCount, DWORD dwTextFlags, DWORD dwTextFlags2, const TRect& pRect) {
    // Details is copied so the substitution below never changes the caller's value. The
    // substitution applies only while FSubstToolBarToButton is set, and it affects both roads.
    TThemedElementDetails d = Details;
    // A disabled tool-bar button's text looks like a disabled push button's.
    if (d.Element == teToolBar && d.Part == 1 && d.State == 4 && FSubstToolBarToButton) d.Element = teButton;
    switch (UseTheme(Mode)) {
    case ttmPlatform:
        if (CustomStyleText()) {
            // The style engine works on a copy, so pRect stays untouched. CharCount and
            // dwTextFlags2 are not passed to the style engine.
            TRect r = pRect;
            SS()->DrawText(DC, d, Text, r, TTextFormatFlags(dwTextFlags), clNone, 0);
        } else {
            ::DrawThemeText(ThemeOf(d.Element), DC, d.Part, d.State, Text.c_str(), CharCount, dwTextFlags,
                dwTextFlags2, &pRect);
        }
        break;
    case ttmNative:
        FCurrentRenderer->DrawThemeText(DC, d.Element, d.Part, d.State, Text, CharCount, dwTextFlags, dwTextFlags2,
            pRect);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Details and ordinals.

TThemedElementDetails TQOZThemeServices::GetDetails(TThemedElement aElement, int aDetail) {
    TCustomStyleServices* ss = SS();
    // Casts aDetail to the element's own detail enum, so aDetail must be a value of that enum. The
    // style services then fill in the part and state.
    switch (aElement) {
    case teButton: return ss->GetElementDetails(TThemedButton(aDetail));
    case teClock: return ss->GetElementDetails(TThemedClock(aDetail));
    case teComboBox: return ss->GetElementDetails(TThemedComboBox(aDetail));
    case teEdit: return ss->GetElementDetails(TThemedEdit(aDetail));
    case teExplorerBar: return ss->GetElementDetails(TThemedExplorerBar(aDetail));
    case teHeader: return ss->GetElementDetails(TThemedHeader(aDetail));
    case teListView: return ss->GetElementDetails(TThemedListview(aDetail));
    case teMenu: return ss->GetElementDetails(TThemedMenu(aDetail));
    case tePage: return ss->GetElementDetails(TThemedPage(aDetail));
    case teProgress: return ss->GetElementDetails(TThemedProgress(aDetail));
    case teRebar: return ss->GetElementDetails(TThemedRebar(aDetail));
    case teScrollBar: return ss->GetElementDetails(TThemedScrollBar(aDetail));
    case teSpin: return ss->GetElementDetails(TThemedSpin(aDetail));
    case teStartPanel: return ss->GetElementDetails(TThemedStartPanel(aDetail));
    case teStatus: return ss->GetElementDetails(TThemedStatus(aDetail));
    case teTab: return ss->GetElementDetails(TThemedTab(aDetail));
    case teTaskBand: return ss->GetElementDetails(TThemedTaskBand(aDetail));
    case teTaskBar: return ss->GetElementDetails(TThemedTaskBar(aDetail));
    case teToolBar: return ss->GetElementDetails(TThemedToolBar(aDetail));
    case teToolTip: return ss->GetElementDetails(TThemedToolTip(aDetail));
    case teTrackBar: return ss->GetElementDetails(TThemedTrackBar(aDetail));
    case teTrayNotify: return ss->GetElementDetails(TThemedTrayNotify(aDetail));
    case teTreeview: return ss->GetElementDetails(TThemedTreeview(aDetail));
    case teWindow: return ss->GetElementDetails(TThemedWindow(aDetail));
    // Callers pass only the elements above; any other gets the "don't care" details.
    default: return TThemedElementDetails{aElement, 0, 0};
    }
}

// Flattens element details into one ordinal: the table's base for the part, plus the state, minus
// one, and never below zero.
int TQOZThemeServices::GetDetailOrd(const TThemedElementDetails& Details) {
    struct TBase {
        TThemedElement Element;
        int Bases[11]; // by part 0..10; -1 where the part has no base
    };
    // Each row gives, for part numbers 0 to 10, the base for that part's states. For example,
    // teButton part 2 state 3 gives 3 + 8 - 1 = 10, and teScrollBar part 1 state 1 gives 2.
    static const TBase bases[] = {
        {teButton, {-1, 2, 8, 16, -1, -1, -1, -1, -1, -1, -1}},
        {teComboBox, {-1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {teEdit, {-1, 2, 9, -1, -1, -1, -1, -1, -1, -1, -1}},
        {teHeader, {-1, 2, 5, 8, 11, -1, -1, -1, -1, -1, -1}},
        {teProgress, {-1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1}},
        {teScrollBar, {-1, 2, 22, 26, 30, 35, 40, 45, 50, 55, 60}},
        {teSpin, {-1, 2, 6, 10, 14, -1, -1, -1, -1, -1, -1}},
        {teStatus, {-1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1}},
        {teTab, {-1, 2, 7, 12, 17, 22, 27, 32, 37, 42, 43}},
        {teToolBar, {-1, 2, 10, 18, 26, 34, 42, -1, -1, -1, -1}},
        {teTrackBar, {-1, 2, 3, 4, 9, 14, 19, 24, 29, 34, 35}},
        {teTreeview, {1, 2, 8, 10, -1, -1, -1, -1, -1, -1, -1}},
    };
    const int part = Details.Part, state = Details.State;
    // These two exact combinations bypass the table; every other combobox or header detail falls
    // through to it.
    if (Details.Element == teComboBox && part == 0 && state == 4) return 5;
    if (Details.Element == teHeader && part == 0 && state == 0) return 2;
    // For teWindow, only part 19 counts, with a fixed offset: state 1 gives 56. Any other part
    // gives 0.
    if (Details.Element == teWindow) return part == 19 ? std::max(0, state + 56 - 1) : 0;
    for (const TBase& b : bases) {
        if (b.Element != Details.Element) continue;
        // A part outside 0..10, or one whose entry is -1, uses base 0. That leaves state - 1, so a
        // state of 0 or 1 gives 0.
        int base = (part >= 0 && part <= 10 && b.Bases[part] >= 0) ? b.Bases[part] : 0;
        return std::max(0, state + base - 1);
    }
    // An element with no row and no special case above gets 0.
    return 0;
}
