/*
 * Implements style services and a process-wide style manager. Themed detail enums turn into
 * part/state pairs through a table of element families, text format sets convert to and from
 * DrawText flags, and TCustomStyleServices answers drawing, colour, size and margin queries from a
 * shared TStyleData. State() lazily builds the manager: the system style (made active), the
 * built-in hook list and the StyleHookMessage entry point. Styles come from embedded VCLSTYLE
 * resources (enumerated once, on first need), files, streams or named resources, all through
 * Register, which rejects duplicate names. SetStyle switches the active services, counts the
 * switch and rebuilds every styled form.
 */
#include "vcl/Themes.h"

#include "rtl/FileUtils.h"
#include "rtl/Resources.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ThemesInternal.h"
#include "win/UxTheme.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

IMPLEMENT_CLASS(EStyleEngineException)
IMPLEMENT_CLASS(ECustomStyleException)
IMPLEMENT_CLASS(TCustomStyleServices)
IMPLEMENT_CLASS(TStyleHook)

// ---------------------------------------------------------------------------------------------
// Element details: each family is its "don't care" and root values followed by runs of
// consecutive states of one part.

namespace {

// One run covers States consecutive states of a single part, numbered from 1.
struct TRun {
    int Part;
    int States;
};

// With HasRoot, ordinals 0 and 1 are the "don't care" and root values ahead of the runs; without
// it, only ordinal 0 comes first.
struct TFamily {
    bool HasRoot;
    std::vector<TRun> Runs;
};

// One run per part from FirstPart to LastPart, all with the same state count: Same(1, 4, 4) gives
// parts 1 to 4 with four states each.
std::vector<TRun> Same(int FirstPart, int LastPart, int States) {
    std::vector<TRun> r;
    for (int p = FirstPart; p <= LastPart; ++p) r.push_back({p, States});
    return r;
}
// Joins run lists in the given order, and ordinals are assigned in that order.
std::vector<TRun> Cat(std::initializer_list<std::vector<TRun>> Parts) {
    std::vector<TRun> r;
    for (auto& p : Parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// The table is built once on first use; an element outside the enum, or one given no runs, has no
// family.
const TFamily* Family(TThemedElement E) {
    static const std::vector<TFamily> families = [] {
        // Every element starts with a root and no runs; only those given runs below become
        // families.
        std::vector<TFamily> f(teElementCount, TFamily{true, {}});
        f[teButton].Runs = {{1, 6}, {2, 8}, {3, 20}, {4, 2}, {5, 1}, {6, 6}, {7, 6}};
        f[teClock].Runs = {{1, 1}};
        f[teComboBox].Runs = {{1, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}};
        f[teEdit].Runs = {{1, 7}, {2, 1}, {3, 6}, {4, 1}, {5, 4}, {6, 4}};
        f[teExplorerBar].Runs = {{1, 3}, {2, 3}, {3, 6}, {4, 3}, {5, 1}, {6, 3}, {7, 3}, {8, 1}, {9, 1}, {10, 3}, {11, 3}, {12, 1}};
        f[teHeader].Runs = {{1, 3}, {2, 3}, {3, 3}, {4, 2}, {5, 3}, {6, 3}, {7, 2}};
        f[teListView].Runs = {{1, 5}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
        f[teMenu].Runs = Cat({Same(1, 1, 3), Same(2, 6, 1), {{7, 2}, {8, 6}, {9, 1}, {10, 1}, {11, 4}, {12, 3}, {13, 1}, {14, 4}, {15, 1}, {16, 2}}});
        f[tePage].Runs = Same(1, 4, 4);
        f[teProgress].Runs = Same(1, 12, 1);
        f[teRebar].Runs = {{1, 1}, {2, 1}, {3, 6}, {4, 4}, {5, 4}};
        f[teScrollBar].Runs = Cat({{{1, 20}, {2, 4}, {3, 4}}, Same(4, 9, 5), {{10, 8}}});
        f[teSpin].Runs = Same(1, 4, 4);
        f[teStartPanel].Runs = Cat({Same(1, 2, 1), {{3, 3}}, Same(4, 8, 1), {{9, 3}}, Same(10, 11, 1)});
        f[teStatus].Runs = Same(1, 3, 1);
        f[teTab].Runs = Cat({Same(1, 8, 5), Same(9, 11, 1)});
        f[teTaskBand].Runs = Same(1, 3, 1);
        f[teTaskBar].Runs = Same(1, 8, 1);
        f[teToolBar].Runs = Same(1, 6, 8);
        f[teToolTip].Runs = Cat({Same(1, 4, 2), {{5, 3}}});
        f[teTrackBar].Runs = Cat({Same(1, 2, 1), Same(3, 8, 5), Same(9, 10, 1)});
        f[teTrayNotify].Runs = Same(1, 2, 1);
        f[teTreeview].Runs = {{1, 6}, {2, 2}, {3, 1}, {4, 2}};
        f[teWindow].Runs = Cat({Same(1, 6, 3), Same(7, 12, 2), Same(13, 28, 4), Same(29, 38, 1)});
        // These five families have no root, so their runs start at ordinal 1.
        f[teTextLabel] = {false, {{1, 2}}};
        f[tePanel] = {false, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 1}, {6, 1}}};
        f[teHint] = {false, {{1, 1}, {2, 1}}};
        f[teGrid] = {false, {{1, 5}, {2, 3}}};
        f[teCheckListBox] = {false, {{1, 2}, {2, 2}}};
        return f;
    }();
    if (E < 0 || E >= teElementCount || families[E].Runs.empty()) return nullptr;
    return &families[E];
}

} // namespace

// The "don't care" and root values plus every run's states: teClock gives 2 + 1 = 3, tePage 2 + 4
// * 4 = 18, teTextLabel 1 + 2 = 3, and an element with no family gives 0.
int ElementMemberCount(TThemedElement Element) {
    const TFamily* f = Family(Element);
    if (!f) return 0;
    int n = f->HasRoot ? 2 : 1;
    for (const TRun& r : f->Runs) n += r.States;
    return n;
}

// Walks the runs, subtracting each one's size from the ordinal. For teButton with Ord 9: first is
// 2, so o is 7; the run {1, 6} leaves o at 1, which falls in {2, 8}, giving Part 2, State 2. Ord 0
// gives Part 0, State 0; Ord 1 of a rooted family gives the root; past the end gives Part 0, State
// 0 again.
TThemedElementDetails ElementDetailsOfOrdinal(TThemedElement Element, int Ord) {
    TThemedElementDetails d{Element, 0, 0};
    const TFamily* f = Family(Element);
    if (!f || Ord <= 0) return d;
    int first = f->HasRoot ? 2 : 1;
    if (Ord < first) {
        d.State = 1; // the root
        return d;
    }
    int o = Ord - first;
    for (const TRun& r : f->Runs) {
        if (o < r.States) {
            d.Part = r.Part;
            d.State = o + 1;
            return d;
        }
        o -= r.States;
    }
    return TThemedElementDetails{Element, 0, 0};
}

// Defines one GetElementDetails overload per detail enum; the enum value is used directly as the
// family ordinal.
#define QOZ_FAMILY_DETAILS(T, E, Last)                                                                    \
    static_assert(true);                                                                                  \
    TThemedElementDetails TCustomStyleServices::GetElementDetails(T Detail) const {                      \
        return ElementDetailsOfOrdinal(E, int(Detail));                                                   \
    }
QOZ_FAMILY_DETAILS(TThemedButton, teButton, tbCommandLinkGlyphDefaultedAnimating)
QOZ_FAMILY_DETAILS(TThemedClock, teClock, tcTimeNormal)
QOZ_FAMILY_DETAILS(TThemedComboBox, teComboBox, tcDropDownButtonLeftDisabled)
QOZ_FAMILY_DETAILS(TThemedEdit, teEdit, teEditBorderNoScrollDisabled)
QOZ_FAMILY_DETAILS(TThemedExplorerBar, teExplorerBar, tebSpecialGroupHead)
QOZ_FAMILY_DETAILS(TThemedHeader, teHeader, thHeaderOverflowHot)
QOZ_FAMILY_DETAILS(TThemedListview, teListView, tlEmptyText)
QOZ_FAMILY_DETAILS(TThemedMenu, teMenu, tmPopupSubMenuDisabled)
QOZ_FAMILY_DETAILS(TThemedPage, tePage, tpDownHorzDisabled)
QOZ_FAMILY_DETAILS(TThemedProgress, teProgress, tpTransparentBarVert)
QOZ_FAMILY_DETAILS(TThemedRebar, teRebar, trChevronVertDisabled)
QOZ_FAMILY_DETAILS(TThemedScrollBar, teScrollBar, tsSizeBoxHalfTopLeftAlign)
QOZ_FAMILY_DETAILS(TThemedSpin, teSpin, tsDownHorzDisabled)
QOZ_FAMILY_DETAILS(TThemedStartPanel, teStartPanel, tspPreview)
QOZ_FAMILY_DETAILS(TThemedStatus, teStatus, tsGripper)
QOZ_FAMILY_DETAILS(TThemedTab, teTab, ttAeroWizardBody)
QOZ_FAMILY_DETAILS(TThemedTaskBand, teTaskBand, ttbandFlashButtonGroupMenu)
QOZ_FAMILY_DETAILS(TThemedTaskBar, teTaskBar, ttbSizingBarLeft)
QOZ_FAMILY_DETAILS(TThemedToolBar, teToolBar, ttbSeparatorVertOtherSideHot)
QOZ_FAMILY_DETAILS(TThemedToolTip, teToolTip, tttClosePressed)
QOZ_FAMILY_DETAILS(TThemedTrackBar, teTrackBar, ttbThumbTicsVert)
QOZ_FAMILY_DETAILS(TThemedTrayNotify, teTrayNotify, ttnAnimBackground)
QOZ_FAMILY_DETAILS(TThemedTreeview, teTreeview, ttHotGlyphOpened)
QOZ_FAMILY_DETAILS(TThemedWindow, teWindow, twFrame)
QOZ_FAMILY_DETAILS(TThemedTextLabel, teTextLabel, ttlTextLabelDisabled)
QOZ_FAMILY_DETAILS(TThemedPanel, tePanel, tpDockPanelCloseNormal)
QOZ_FAMILY_DETAILS(TThemedHint, teHint, thHintBalloon)
QOZ_FAMILY_DETAILS(TThemedGrid, teGrid, tgFixedCellPressed)
QOZ_FAMILY_DETAILS(TThemedCheckListBox, teCheckListBox, tclHeaderItemDisabled)
#undef QOZ_FAMILY_DETAILS

// ---------------------------------------------------------------------------------------------
// Text formats

namespace {
// DT_LEFT and DT_TOP are zero in the platform headers, so tfLeft and tfTop have no bit to pair
// with here.
const std::pair<TTextFormats, UINT> kTextFlags[] = {{tfBottom, DT_BOTTOM}, {tfCalcRect, DT_CALCRECT},
    {tfCenter, DT_CENTER}, {tfEditControl, DT_EDITCONTROL}, {tfEndEllipsis, DT_END_ELLIPSIS},
    {tfPathEllipsis, DT_PATH_ELLIPSIS}, {tfExpandTabs, DT_EXPANDTABS}, {tfExternalLeading, DT_EXTERNALLEADING},
    {tfModifyString, DT_MODIFYSTRING}, {tfNoClip, DT_NOCLIP}, {tfNoPrefix, DT_NOPREFIX}, {tfRight, DT_RIGHT},
    {tfRtlReading, DT_RTLREADING}, {tfSingleLine, DT_SINGLELINE}, {tfVerticalCenter, DT_VCENTER},
    {tfWordBreak, DT_WORDBREAK}, {tfHidePrefix, DT_HIDEPREFIX}, {tfNoFullWidthCharBreak, DT_NOFULLWIDTHCHARBREAK},
    {tfPrefixOnly, DT_PREFIXONLY}, {tfTabStop, DT_TABSTOP}, {tfWordEllipsis, DT_WORD_ELLIPSIS}};
}

// Sets every format whose flag bit is present. DT_CENTER | DT_SINGLELINE gives tfCenter,
// tfSingleLine and tfTop: no vertical bit means top, and the zero-valued defaults cannot be tested
// as bits.
TTextFormat TTextFormatFlags(UINT Flags) {
    TTextFormat r;
    for (auto& [f, v] : kTextFlags)
        if (Flags & v) r.Include(f);
    if (!(Flags & (DT_CENTER | DT_RIGHT))) r.Include(tfLeft);
    if (!(Flags & (DT_VCENTER | DT_BOTTOM))) r.Include(tfTop);
    return r;
}

// tfLeft and tfTop add nothing to the result, which matches their zero flags.
UINT TextFormatToFlags(const TTextFormat& Format) {
    UINT r = 0;
    for (auto& [f, v] : kTextFlags)
        if (Format.Contains(f)) r |= v;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Style services

TCustomStyleServices::TCustomStyleServices(std::shared_ptr<const TStyleData> Data) : FData(std::move(Data)) {}
TCustomStyleServices::~TCustomStyleServices() = default;

// Each accessor reads the shared FData, which has to be non-null.
bool TCustomStyleServices::IsSystemStyle() const { return FData->System; }
String TCustomStyleServices::Name() const { return FData->Name; }
bool TCustomStyleServices::IsDark() const { return FData->Dark; }
int TCustomStyleServices::CaptionHeight() const { return FData->CaptionHeight; }
int TCustomStyleServices::FrameWidth() const { return FData->FrameWidth; }
int TCustomStyleServices::ScrollBarSize() const { return FData->ScrollBarSize; }

bool TCustomStyleServices::DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect, int) const {
    if (!DC) return false;
    // The saved DC state is restored afterwards, so the narrowing clip below does not outlive the
    // call in the caller's DC.
    int saved = SaveDC(DC);
    // The shapes keep fixed margins, corners and glyph sizes, and a tab's foot runs on into the
    // pane: without a clip of the caller's they stay inside R, however small, and off the
    // neighbours.
    const TRect& clip = ClipRect ? *ClipRect : R;
    IntersectClipRect(DC, clip.Left, clip.Top, clip.Right, clip.Bottom);
    bool ok = DrawStyleElement(DC, *FData, Details, R);
    RestoreDC(DC, saved);
    return ok;
}

bool TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R,
    const TTextFormat& Flags, TColor Color, int) const {
    if (!DC) return false;
    TColor c = Color;
    // Colour falls back in order: the caller's colour, the recipe's text colour, then the style's
    // normal window text font colour.
    if (c == clNone) c = FData->Recipe(RecipeKeyOf(Details)).Text;
    if (c == clNone) c = GetStyleFontColor(sfWindowTextNormal);
    int oldMode = SetBkMode(DC, TRANSPARENT);
    // A colour whose top byte is 0xFF names a system colour index in its low byte, read through
    // GetSysColor; any other keeps its low 24 bits as RGB, so 0x00336699 becomes COLORREF
    // 0x336699.
    COLORREF cr = (std::uint32_t(c) >> 24) == 0xFF ? GetSysColor(c & 0xFF) : COLORREF(c & 0xFFFFFF);
    // The previous text colour and background mode are put back after drawing, leaving the
    // caller's DC as it was.
    COLORREF oldColor = SetTextColor(DC, cr);
    ::DrawText(DC, S.c_str(), int(S.size()), &R, TextFormatToFlags(Flags));
    SetTextColor(DC, oldColor);
    SetBkMode(DC, oldMode);
    return true;
}

bool TCustomStyleServices::DrawEdge(HDC DC, const TThemedElementDetails&, const TRect& R, UINT Edges, UINT Flags, TRect* ContentRect) const {
    if (!DC) return false;
    // The system style lets the platform draw; BF_ADJUST is added only when ContentRect is wanted,
    // so r then shrinks to the interior.
    if (FData->System) {
        TRect r = R;
        ::DrawEdge(DC, &r, Edges, Flags | (ContentRect ? UINT(BF_ADJUST) : 0u));
        if (ContentRect) *ContentRect = r;
        return true;
    }
    // The style's own light and shadow: two one-pixel rings around the face.
    TColor face = FData->SysColors[COLOR_BTNFACE];
    // Each ring below is built from the face colour, lightened or darkened by a fixed amount.
    TColor light = Lighten(face, 30), hilite = Lighten(face, 15), shadow = Darken(face, 25), dark = Darken(face, 50);
    TRect r = R;
    // Paints top and left in the first colour and bottom and right in the second, then moves each
    // drawn side in by one pixel, so the next ring sits inside. With R = (0,0,10,10), BF_RECT and
    // EDGE_RAISED, ContentRect ends as (2,2,8,8).
    auto ring = [&](TColor tl, TColor br) {
        HBRUSH a = CreateSolidBrush(COLORREF(tl)), b = CreateSolidBrush(COLORREF(br));
        TRect e;
        if (Flags & BF_TOP) e = TRect(r.Left, r.Top, r.Right, r.Top + 1), FillRect(DC, &e, a);
        if (Flags & BF_LEFT) e = TRect(r.Left, r.Top, r.Left + 1, r.Bottom), FillRect(DC, &e, a);
        if (Flags & BF_BOTTOM) e = TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), FillRect(DC, &e, b);
        if (Flags & BF_RIGHT) e = TRect(r.Right - 1, r.Top, r.Right, r.Bottom), FillRect(DC, &e, b);
        DeleteObject(a);
        DeleteObject(b);
        if (Flags & BF_LEFT) ++r.Left;
        if (Flags & BF_TOP) ++r.Top;
        if (Flags & BF_RIGHT) --r.Right;
        if (Flags & BF_BOTTOM) --r.Bottom;
    };
    // The outer ring is drawn before the inner one, and raised wins over sunken when both bits of
    // a ring are set.
    if (Edges & BDR_RAISEDOUTER) ring(light, dark);
    else if (Edges & BDR_SUNKENOUTER) ring(shadow, light);
    if (Edges & BDR_RAISEDINNER) ring(hilite, shadow);
    else if (Edges & BDR_SUNKENINNER) ring(dark, hilite);
    // The middle is filled only after both rings have shrunk r, so it covers just the interior.
    if (Flags & BF_MIDDLE) {
        HBRUSH m = CreateSolidBrush(COLORREF(face));
        FillRect(DC, &r, m);
        DeleteObject(m);
    }
    if (ContentRect) *ContentRect = r;
    return true;
}

// A transparent control shows what its parent paints under it, through the platform's own
// request to the parent (which needs no visual theme).
bool TCustomStyleServices::DrawParentBackground(HWND Window, HDC Target, const TRect* ARect) const {
    return ::DrawThemeParentBackground(Window, Target, ARect) == S_OK;
}

bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor, TColor& Color) const {
    Color = clNone;
    const TRecipe& r = FData->Recipe(RecipeKeyOf(Details));
    // The fill colour is clNone for no fill, a 50/50 mix of both fill colours when a second colour
    // exists and the fill is not solid, and otherwise Fill1.
    TColor fill = r.Fill == fkNone ? clNone : r.Fill2 != clNone && r.Fill != fkSolid ? MixColor(r.Fill1, r.Fill2, 50) : r.Fill1;
    switch (ElementColor) {
    case ecBorderColor: Color = r.Border; break;
    case ecFillColor: case ecEdgeFillColor: case ecFillColorHint: Color = fill; break;
    case ecTextColor: case ecBodyTextColor: case ecTextColorHint: case ecHeading1TextColor: case ecHeading2TextColor: Color = r.Text; break;
    case ecGlyphTextColor: Color = r.Glyph != clNone ? r.Glyph : r.Text; break;
    case ecGradientColor1: Color = r.Fill1; break;
    case ecGradientColor2: Color = r.Fill == fkSolid ? r.Fill1 : r.Fill2; break;
    // Edge light uses the recipe highlight if set, else the fill lightened by 25; edge shadows
    // darken the fill, and with no fill they stay clNone.
    case ecEdgeLightColor: case ecEdgeHighLightColor: Color = r.Highlight != clNone ? r.Highlight : fill == clNone ? clNone : Lighten(fill, 25); break;
    case ecEdgeShadowColor: Color = fill == clNone ? clNone : Darken(fill, 25); break;
    case ecEdgeDkShadowColor: Color = fill == clNone ? clNone : Darken(fill, 50); break;
    case ecBorderColorHint: Color = r.Border; break;
    case ecAccentColorHint: Color = FData->SysColors[COLOR_HOTLIGHT]; break;
    default: break;
    }
    // False whenever the chosen colour is clNone, including kinds not listed, in which case Color
    // is left as clNone.
    return Color != clNone;
}

bool TCustomStyleServices::GetElementSize(HDC, const TThemedElementDetails& Details, TElementSize ElementSize, TSize& Result, int DPI) const {
    Result = TSize{0, 0};
    int scale = DPI > 0 ? DPI : 96;
    // Scales a 96-DPI value with rounding: 13 at 144 DPI gives (1872 + 48) / 96 = 20. A DPI of
    // zero or less counts as 96.
    auto px = [&](int v) { return (v * scale + 48) / 96; };
    int sb = FData->ScrollBarSize;
    switch (Details.Element) {
    case teButton:
        if (Details.Part == 2 || Details.Part == 3) Result = TSize{px(13), px(13)};
        break;
    case teScrollBar:
        if (Details.Part == 1) Result = TSize{px(sb), px(sb)};
        else if (Details.Part == 2 || Details.Part == 3) Result = TSize{px(sb), px(sb)};
        else if (Details.Part == 10) Result = TSize{px(sb), px(sb)};
        break;
    case teComboBox:
        if (Details.Part == 1 || Details.Part == 6 || Details.Part == 7) Result = TSize{px(sb + 1), px(sb + 5)};
        break;
    // Example: with a scroll bar size of 17 at 96 DPI, a spin part is 17 by 10.
    case teSpin: Result = TSize{px(sb), px(sb / 2 + 2)}; break;
    case teTrackBar:
        if (Details.Part >= 3 && Details.Part <= 8) Result = TSize{px(11), px(20)};
        break;
    case teWindow:
        // Parts 13 to 24 are tested first and are sized from the caption height minus 4 and 6: a
        // caption of 30 gives 26 by 24.
        if (Details.Part >= 13 && Details.Part <= 24) Result = TSize{px(FData->CaptionHeight - 4), px(FData->CaptionHeight - 6)};
        else if (Details.Part >= 1 && Details.Part <= 6) Result = TSize{0, px(FData->CaptionHeight)};
        else if (Details.Part >= 7 && Details.Part <= 12) Result = TSize{px(FData->FrameWidth), px(FData->FrameWidth)};
        break;
    case teTreeview:
        if (Details.Part == 2 || Details.Part == 4) Result = TSize{px(9), px(9)};
        break;
    case teHeader:
        if (Details.Part == 4) Result = TSize{px(9), px(5)};
        break;
    default: break;
    }
    // The call succeeds only when at least one dimension is positive; elements without a case here
    // report 0 by 0 and false.
    if (ElementSize == esMinimum && Result.cx == 0 && Result.cy == 0) return false;
    return Result.cx > 0 || Result.cy > 0;
}

bool TCustomStyleServices::GetElementContentRect(HDC, const TThemedElementDetails& Details, const TRect& BoundingRect, TRect& ContentRect) const {
    const TRecipe& r = FData->Recipe(RecipeKeyOf(Details));
    // The inset is the recipe's border width when it has a border, 2 more for button part 1, and 1
    // more for edits and combo boxes.
    int m = r.Border != clNone ? r.BorderWidth : 0;
    if (Details.Element == teButton && Details.Part == 1) m += 2;
    if (Details.Element == teEdit || Details.Element == teComboBox) m += 1;
    ContentRect = TRect(BoundingRect.Left + m, BoundingRect.Top + m, BoundingRect.Right - m, BoundingRect.Bottom - m);
    // Clamping keeps the rectangle from inverting: bounds (0,0,4,4) with an inset of 3 give
    // (3,3,1,1), which becomes (3,3,3,3).
    if (ContentRect.Right < ContentRect.Left) ContentRect.Right = ContentRect.Left;
    if (ContentRect.Bottom < ContentRect.Top) ContentRect.Bottom = ContentRect.Top;
    return true;
}

bool TCustomStyleServices::GetElementMargins(HDC, const TThemedElementDetails& Details, TElementMargin ElementMargin, TElementMargins& Margins) const {
    Margins = {};
    const TRecipe& r = FData->Recipe(RecipeKeyOf(Details));
    int m = r.Border != clNone ? r.BorderWidth : 0;
    if (ElementMargin == emCaption && Details.Element == teWindow) {
        // Frame width on three sides and the caption height in the third member, whatever the
        // recipe holds.
        Margins = {FData->FrameWidth, FData->FrameWidth, FData->CaptionHeight, FData->FrameWidth};
        return true;
    }
    // Sizing margins are at least the corner radius: border width 1 and radius 4 give 4 on every
    // side.
    if (ElementMargin == emSizing) m = std::max(m, r.Radius);
    if (Details.Element == teButton && Details.Part == 1 && ElementMargin == emContent) m += 2;
    Margins = {m, m, m, m};
    return true;
}

TColor TCustomStyleServices::GetStyleColor(TStyleColor Color) const {
    // Out-of-range values give clNone instead of indexing past the table.
    if (Color < 0 || Color >= scStyleColorCount) return clNone;
    return FData->StyleColors[Color];
}

TColor TCustomStyleServices::GetStyleFontColor(TStyleFont Font) const {
    if (Font < 0 || Font >= sfStyleFontCount) return clNone;
    return FData->StyleFonts[Font];
}

TColor TCustomStyleServices::GetSystemColor(TColor Color) const {
    // Under the system style, or for a colour without the 0xFF system marker, the colour is
    // returned unchanged; a custom style maps the index through its own system colours.
    if (FData->System || (std::uint32_t(Color) & 0xFF000000u) != 0xFF000000u) return Color;
    int i = Color & 0xFF;
    return i < kSysColorCount ? FData->SysColors[i] : Color;
}

bool TCustomStyleServices::GetTextExtent(HDC DC, const TThemedElementDetails&, const String& Text, const TTextFormat& Flags, TRect& ExtentRect) const {
    if (!DC) return false;
    // DT_CALCRECT makes DrawText measure and write the size into ExtentRect without drawing; this
    // form starts from an empty rectangle.
    ExtentRect = TRect(0, 0, 0, 0);
    ::DrawText(DC, Text.c_str(), int(Text.size()), &ExtentRect, TextFormatToFlags(Flags) | DT_CALCRECT);
    return true;
}

bool TCustomStyleServices::GetTextExtent(HDC DC, const TThemedElementDetails&, const String& Text, const TTextFormat& Flags,
    const TRect& BoundingRect, TRect& ExtentRect) const {
    if (!DC) return false;
    // This form starts from BoundingRect, so with tfWordBreak the text wraps at the bounding width
    // before it is measured.
    ExtentRect = BoundingRect;
    ::DrawText(DC, Text.c_str(), int(Text.size()), &ExtentRect, TextFormatToFlags(Flags) | DT_CALCRECT);
    return true;
}

bool TCustomStyleServices::HasTransparentParts(const TThemedElementDetails& Details) const {
    const TRecipe& r = FData->Recipe(RecipeKeyOf(Details));
    // Transparent where the recipe has no fill or rounded corners, and for button parts 2 and 4.
    return r.Fill == fkNone || r.Radius > 0 || (Details.Element == teButton && (Details.Part == 2 || Details.Part == 4));
}

HTHEME TCustomStyleServices::Theme(TThemedElement) const { return 0; }

// Custom styles cache nothing between paints; the system style follows the system colours,
// so it reads them again.
void TCustomStyleServices::ApplyThemeChange() {
    // The new system data replaces the old through the shared pointer; custom styles keep their
    // data.
    if (FData->System) FData = SystemStyleData();
}

// ---------------------------------------------------------------------------------------------
// Style manager

namespace {

// Name is copied out of Data for lookups; Services is built on the same shared data.
struct TRegistered {
    String Name;
    std::shared_ptr<const TStyleData> Data;
    std::unique_ptr<TCustomStyleServices> Services;
};

// Active always points at System or at one registered Services, owned elsewhere; the handles
// handed out stay valid until Styles is cleared.
struct TManagerState {
    std::unique_ptr<TCustomStyleServices> System;
    std::vector<std::unique_ptr<TRegistered>> Styles;
    TCustomStyleServices* Active = nullptr;
    TStyleManager::TErrorHook ErrorHook = nullptr;
    bool ResourcesDone = false;
    TStyleHookList Hooks;
    // Control class -> hook class (null: none), filled as controls ask; every message of a
    // windowed control asks under a custom style. Emptied whenever Hooks changes.
    std::unordered_map<TClass, TClass> HookOf;
};

// Every entry point goes through here, so the system style, the active pointer, the message entry
// and the built-in hooks all exist from the first call, in that order.
TManagerState& State() {
    static TManagerState s;
    if (!s.System) {
        s.System = std::make_unique<TCustomStyleServices>(SystemStyleData());
        s.Active = s.System.get();
        // Every windowed control offers its messages to the style hooks.
        StyleHookMessage = &TStyleEngine::HandleMessage;
        s.Hooks.emplace_back(TCustomForm::StaticClass(), TFormStyleHook::StaticClass());
        s.Hooks.emplace_back(THintWindow::StaticClass(), THintWindowStyleHook::StaticClass());
        RegisterButtonStyleHooks(s.Hooks);
        RegisterEditStyleHooks(s.Hooks);
        RegisterTabStyleHooks(s.Hooks);
    }
    return s;
}

// Names compare case-insensitively, and a duplicate throws. The new services are returned as the
// style's handle but not made active.
TCustomStyleServices* Register(std::shared_ptr<const TStyleData> Data) {
    auto& s = State();
    for (auto& r : s.Styles)
        if (SameText(r->Name, Data->Name))
            throw EStyleEngineException(u"Style '" + Data->Name + u"' already registered.");
    auto r = std::make_unique<TRegistered>();
    r->Name = Data->Name;
    r->Data = Data;
    r->Services = std::make_unique<TCustomStyleServices>(Data);
    TCustomStyleServices* result = r->Services.get();
    s.Styles.push_back(std::move(r));
    return result;
}

// Always returns true, so enumeration goes on past a missing, unreadable or broken resource; a
// name already registered is skipped here instead of throwing as Register would.
bool EnumStyleResource(HINSTANCE Instance, const Char* Type, const Char* Name, NativeInt) {
    try {
        HRSRC h = FindResource(Instance, Name, Type);
        if (!h) return true;
        void* p = LockResource(LoadResource(Instance, h));
        DWORD size = SizeofResource(Instance, h);
        if (!p) return true;
        auto data = ParseStyleText(AnsiString(static_cast<const char*>(p), size));
        for (auto& r : State().Styles)
            if (SameText(r->Name, data->Name)) return true;
        Register(data);
    } catch (const Exception&) {
        // A broken embedded style is left out rather than stopping start-up.
    }
    return true;
}

void EnsureResources() {
    auto& s = State();
    if (s.ResourcesDone) return;
    // The flag is set before enumerating, so later calls skip enumeration even when no resource
    // loads; only RegisterResourceStyles and ResetForTesting clear it.
    s.ResourcesDone = true;
    EnumResourceNames(HInstance, u"VCLSTYLE", &EnumStyleResource, 0);
}

AnsiString ReadStream(TStream* Stream) {
    if (!Stream) throw EStyleEngineException(u"No stream to load a style from.");
    AnsiString text;
    char buf[8192];
    for (;;) {
        // Reads in 8 KiB chunks until Read returns zero or less, and throws once the text passes
        // 1,048,576 bytes.
        Integer n = Stream->Read(buf, Integer(sizeof buf));
        if (n <= 0) break;
        text.append(buf, std::size_t(n));
        if (text.size() > 1024 * 1024) throw ECustomStyleException(u"Style file: the file is too large for a style");
    }
    return text;
}

AnsiString ReadFile(const String& FileName) {
    // The name is converted to UTF-8 for std::ifstream, and the whole file is read in binary.
    std::ifstream f(UTF8Encode(FileName), std::ios::binary);
    if (!f) throw EStyleEngineException(u"Cannot open style file '" + FileName + u"'.");
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace

TCustomStyleServices* StyleServices() { return State().Active; }

namespace {
// Counts only real switches; setting the style that is already active leaves it unchanged.
unsigned gStyleSwitches = 0;
} // namespace

unsigned StyleSwitchCount() { return gStyleSwitches; }

namespace {

// Depth-first, parent before children; non-windowed children get the message but have no children
// walked.
void SendStyleChanged(TWinControl* Control) {
    Control->Perform(CM_STYLECHANGED, 0, 0);
    for (int i = 0; i < Control->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Control->Controls(i))) SendStyleChanged(w);
        else Control->Controls(i)->Perform(CM_STYLECHANGED, 0, 0);
}

// Every form that lets the style paint it takes the new look at once: its windows are made
// anew (the non-client area and class of a window depend on the style) and every control hears
// CM_STYLECHANGED so that whatever it caches from the old style is rebuilt.
void NotifyForms() {
    if (!Screen) return;
    // The walk uses this snapshot of the form list.
    std::vector<TCustomForm*> forms;
    for (int i = 0; i < Screen->CustomFormCount(); ++i) forms.push_back(Screen->CustomForms(i));
    for (TCustomForm* f : forms) {
        if (f->StyleElements().Empty()) {
            // The form keeps its own look, but its controls are styled by their own elements:
            // they show the new style at once, frames included.
            if (f->HandleAllocated())
                RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            continue;
        }
        // Windows are rebuilt before the controls hear CM_STYLECHANGED and before the form is
        // repainted.
        if (f->HandleAllocated()) f->RecreateWnd();
        SendStyleChanged(f);
        if (f->HandleAllocated()) f->Invalidate();
    }
}

} // namespace

void TStyleEngine::RegisterStyleHook(TClass ControlClass, TClass StyleHookClass) {
    auto& h = State().Hooks;
    // A null class on either side is ignored, and an exact pair already present is not added
    // twice.
    if (!ControlClass || !StyleHookClass) return;
    if (std::find(h.begin(), h.end(), std::make_pair(ControlClass, StyleHookClass)) == h.end())
        h.emplace_back(ControlClass, StyleHookClass);
    // The cache is cleared on every call, so earlier answers cannot hide the new hook.
    State().HookOf.clear();
}

void TStyleEngine::UnRegisterStyleHook(TClass ControlClass, TClass StyleHookClass) {
    auto& h = State().Hooks;
    // Removes every copy of the exact pair; other hooks for the same control class stay.
    h.erase(std::remove(h.begin(), h.end(), std::make_pair(ControlClass, StyleHookClass)), h.end());
    State().HookOf.clear();
}

TClass TStyleEngine::FindStyleHook(TClass ControlClass) {
    auto& s = State();
    // Cached answers, null ones included, skip the class walk.
    if (auto known = s.HookOf.find(ControlClass); known != s.HookOf.end()) return known->second;
    // The nearest ancestor with a hook wins; among hooks of one class the latest registered.
    TClass found = nullptr;
    // The walk stops at the first ancestor with any hook. With (TCustomForm, A) and then
    // (TCustomForm, B) registered, a form class below TCustomForm gets B.
    for (TClass c = ControlClass; c && !found; c = c->ClassParent())
        for (auto it = s.Hooks.rbegin(); it != s.Hooks.rend(); ++it)
            if (it->first == c) {
                found = it->second;
                break;
            }
    s.HookOf.emplace(ControlClass, found);
    return found;
}

// "Windows", the system style, always comes first, then registered styles in registration order,
// with embedded resources loaded beforehand.
std::vector<String> TStyleManager::StyleNames() {
    EnsureResources();
    std::vector<String> names{u"Windows"};
    for (auto& r : State().Styles) names.push_back(r->Name);
    return names;
}

TCustomStyleServices* TStyleManager::ActiveStyle() { return State().Active; }
// Active is never null once State() has run.
bool TStyleManager::IsCustomStyleActive() { return !State().Active->IsSystemStyle(); }
TCustomStyleServices* TStyleManager::SystemStyle() { return State().System.get(); }

TCustomStyleServices* TStyleManager::Style(const String& Name) {
    EnsureResources();
    auto& s = State();
    // "Windows" is checked before the registered styles, in any letter case.
    if (SameText(Name, u"Windows")) return s.System.get();
    for (auto& r : s.Styles)
        if (SameText(r->Name, Name)) return r->Services.get();
    return nullptr;
}

void TStyleManager::SetStyle(const String& Name) {
    TCustomStyleServices* st = Style(Name);
    if (!st) throw EStyleEngineException(u"Style '" + Name + u"' not found.");
    SetStyle(static_cast<TStyleServicesHandle>(st));
}

// The handle has to be the system style or one of the registered services; null or anything else
// throws.
void TStyleManager::SetStyle(TStyleServicesHandle Handle) {
    auto& s = State();
    auto* st = static_cast<TCustomStyleServices*>(Handle);
    bool known = st == s.System.get();
    for (auto& r : s.Styles) known = known || r->Services.get() == st;
    if (!st || !known) throw EStyleEngineException(u"Invalid style handle.");
    // Re-selecting the active style changes nothing: no count and no form rebuild.
    if (s.Active == st) return;
    s.Active = st;
    ++gStyleSwitches;
    NotifyForms();
}

// Only EStyleEngineException is caught here; an installed error hook takes the place of the
// message dialog.
bool TStyleManager::TrySetStyle(const String& Name, bool ShowErrorDialog) {
    try {
        SetStyle(Name);
        return true;
    } catch (const EStyleEngineException& e) {
        if (ShowErrorDialog) {
            if (State().ErrorHook) State().ErrorHook(e.Message());
            else MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK}, 0);
        }
        return false;
    }
}

// Embedded styles are registered first, so a file style with the same name as one of them throws
// as a duplicate.
TStyleManager::TStyleServicesHandle TStyleManager::LoadFromFile(const String& FileName) {
    EnsureResources();
    return Register(ParseStyleText(ReadFile(FileName)));
}

TStyleManager::TStyleServicesHandle TStyleManager::LoadFromStream(TStream* Stream) {
    EnsureResources();
    return Register(ParseStyleText(ReadStream(Stream)));
}

TStyleManager::TStyleServicesHandle TStyleManager::LoadFromResource(HINSTANCE Instance, const String& ResourceName) {
    // Uses the same resource type as the embedded-style enumeration.
    return LoadFromResource(Instance, ResourceName, u"VCLSTYLE");
}

TStyleManager::TStyleServicesHandle TStyleManager::LoadFromResource(HINSTANCE Instance, const String& ResourceName, const Char* ResourceType) {
    EnsureResources();
    HRSRC h = FindResource(Instance, ResourceName.c_str(), ResourceType);
    // A missing resource throws instead of registering nothing.
    if (!h) throw EStyleEngineException(u"Style resource '" + ResourceName + u"' not found.");
    void* p = LockResource(LoadResource(Instance, h));
    return Register(ParseStyleText(AnsiString(static_cast<const char*>(p), SizeofResource(Instance, h))));
}

bool TStyleManager::IsValidStyle(const String& FileName) {
    TStyleInfo info;
    return IsValidStyle(FileName, info);
}

// Parses without registering. Info is assigned only after a successful parse, and its version is
// always "1.0"; any Exception gives false.
bool TStyleManager::IsValidStyle(const String& FileName, TStyleInfo& Info) {
    try {
        auto data = ParseStyleText(ReadFile(FileName));
        Info = TStyleInfo{};
        Info.Name = data->Name;
        Info.Version = u"1.0";
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// One engine for the whole process, created on first call.
TStyleEngine* TStyleManager::Engine() {
    static TStyleEngine engine;
    return &engine;
}

void TStyleManager::SetErrorHook(TErrorHook Hook) { State().ErrorHook = Hook; }

// Enumeration runs again, and names already registered are skipped, not re-registered.
void TStyleManager::RegisterResourceStyles() {
    State().ResourcesDone = false;
    EnsureResources();
}

void TStyleManager::ResetForTesting() {
    auto& s = State();
    // Active is moved to the system style before Styles is cleared, so it never points at
    // destroyed services.
    s.Active = s.System.get();
    s.Styles.clear();
    // The built-in hooks as at start, those of the control families included.
    s.Hooks = {{TCustomForm::StaticClass(), TFormStyleHook::StaticClass()},
        {THintWindow::StaticClass(), THintWindowStyleHook::StaticClass()}};
    RegisterButtonStyleHooks(s.Hooks);
    RegisterEditStyleHooks(s.Hooks);
    RegisterTabStyleHooks(s.Hooks);
    s.HookOf.clear();
    s.ResourcesDone = false;
    s.ErrorHook = nullptr;
}
