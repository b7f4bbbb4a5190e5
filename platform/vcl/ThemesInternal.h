#pragma once
// The parsed form of a style, shared by the style-file reader, the drawer and the services.
#include "vcl/Themes.h"
#include "win/WinUser.h"

#include <map>
#include <utility>
#include <vector>
#include <string>

enum TFillKind { fkNone, fkSolid, fkVertical, fkHorizontal };

// How one element part in one state is painted.
struct TRecipe {
    TFillKind Fill = fkSolid;
    TColor Fill1 = clNone;      // solid colour, or the top/left stop
    TColor Fill2 = clNone;      // bottom/right stop of a gradient
    TColor Border = clNone;     // clNone: no border
    int BorderWidth = 1;
    int Radius = 0;
    TColor Highlight = clNone;  // one-pixel inner line along the top and left
    TColor Glyph = clNone;      // arrows, check marks, radio dots, caption-button signs
    TColor Text = clNone;       // text drawn on this part
};

inline constexpr int kSysColorCount = 31;

struct TStyleData {
    String Name;
    bool Dark = false;
    bool System = false;
    TColor StyleColors[scStyleColorCount]{};
    TColor StyleFonts[sfStyleFontCount]{};
    TColor SysColors[kSysColorCount]{};
    int CaptionHeight = 26;
    int FrameWidth = 4;
    int ScrollBarSize = 16;
    // Keys "family.part.state" (see the recipe names in ThemesStyleFile.cpp).
    std::map<std::string, TRecipe> Recipes;

    const TRecipe& Recipe(const std::string& Key) const;
};

// Colour arithmetic on plain RGB values (0x00BBGGRR).
TColor MixColor(TColor A, TColor B, int PercentOfB);
TColor Lighten(TColor C, int Percent);
TColor Darken(TColor C, int Percent);
double ContrastRatio(TColor A, TColor B);

// The recipe key and background an element's text sits on, used both to derive readable text
// colours and to check them.
struct TFontBackground {
    TStyleFont Font;
    const char* RecipeKey; // the text sits on this recipe's fill (both stops count)
    bool Disabled;         // disabled text needs less contrast
};
const std::vector<TFontBackground>& FontBackgrounds();

// The system style, built from the current system colours.
std::shared_ptr<const TStyleData> SystemStyleData();

// Painting from recipes (ThemesDraw.cpp).
bool DrawStyleElement(HDC DC, const TStyleData& Style, const TThemedElementDetails& Details, const TRect& R);
std::string RecipeKeyOf(const TThemedElementDetails& Details);

// How many times the active style has changed: what a hook saw under an earlier style is stale.
unsigned StyleSwitchCount();

// Helpers the hooks of every control family share (ThemesHooks.cpp).
// Fills R with C; a system colour counts as the system has it now.
void FillSolid(HDC DC, const TRect& R, TColor C);
// The colour of a part's text: the style's Font while seFont is on; with it off the control's
// own font colour, and grey while the control is disabled, as the classic controls draw it.
TColor HookTextColor(bool StyleFont, TStyleFont Font, TWinControl* Control, bool Enabled);
// WM_PAINT and WM_PRINTCLIENT: Paint draws into the DC the message brings, or between BeginPaint
// and EndPaint, which a paint that throws still reaches. A WM_PRINTCLIENT without a DC paints
// nothing. A DC the caller brings may hold more than this window: the paint stays inside the
// client area and the DC's state is given back as it came.
template <class F> bool PaintHookMessage(HWND Wnd, TMessage& Message, F&& Paint) {
    Message.Result = 0;
    if (Message.WParam) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        RECT cr{};
        GetClientRect(Wnd, &cr);
        int saved = SaveDC(dc);
        IntersectClipRect(dc, cr.Left, cr.Top, cr.Right, cr.Bottom);
        try {
            Paint(dc);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
        return true;
    }
    if (Message.Msg == WM_PRINTCLIENT) return true;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Wnd, &ps);
    try {
        Paint(dc);
    } catch (...) {
        EndPaint(Wnd, &ps);
        throw;
    }
    EndPaint(Wnd, &ps);
    return true;
}

// The built-in hooks, (control class, hook class); each family registers its own.
using TStyleHookList = std::vector<std::pair<TClass, TClass>>;
void RegisterButtonStyleHooks(TStyleHookList& Hooks);
void RegisterEditStyleHooks(TStyleHookList& Hooks);
void RegisterTabStyleHooks(TStyleHookList& Hooks);
