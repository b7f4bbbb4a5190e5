/*
 * Provides small drawing, font-measuring, placement, animation, clipboard and colour-list routines
 * built on VCL objects and Win32 calls. A static loader object resolves the optional msimg32 blend
 * entry points when the module starts and clears them at shutdown. Placement functions take a
 * monitor or target rectangle from the active form, the main form or the screen, then compute a
 * position and clamp it. The explode animations draw XOR focus rectangles on the screen DC in two
 * identical passes.
 */
#include "core/QOZUtils.h"

#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"

#include "win/WinBase.h"

#include <cstring>

HMODULE hMSILib = nullptr;
TAlphaBlendFunc AlphaBlendFunc = nullptr;
TTransparentBltFunc TransparentBltFunc = nullptr;

namespace {
// Loads the library when the module starts and lets it go when the module ends.
struct TMsImgLoader {
    // Runs during this module's static initialisation; if the library or an entry point is
    // missing, the matching pointer stays null.
    TMsImgLoader() {
        hMSILib = LoadLibrary(u"msimg32.dll");
        if (!hMSILib) return;
        AlphaBlendFunc = reinterpret_cast<TAlphaBlendFunc>(GetProcAddress(hMSILib, "AlphaBlend"));
        TransparentBltFunc = reinterpret_cast<TTransparentBltFunc>(GetProcAddress(hMSILib, "TransparentBlt"));
    }
    ~TMsImgLoader() {
        AlphaBlendFunc = nullptr;
        TransparentBltFunc = nullptr;
        if (hMSILib) FreeLibrary(hMSILib);
        hMSILib = nullptr;
    }
} gMsImgLoader;
} // namespace

void QOZDrawTriangle(TCanvas* Canvas, Integer X, Integer Y, Integer Size, TColor Color, bool Down, bool Enabled) {
    // Sizes outside 2..15 draw nothing. A disabled glyph is first drawn in highlight-text colour
    // one pixel down and right, then in grey-text colour on top, which gives an etched look.
    if (Size < 2 || Size > 15) return;
    if (!Enabled) {
        QOZDrawTriangle(Canvas, X + 1, Y + 1, Size, clHighlightText, Down, true);
        Color = clGrayText;
    }
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(Color);
    if (Down) {
        // Rows shrink by two pixels each: with Size 4 the rows are 7, 5 and 3 wide, and the pixel
        // set below gives the single-pixel tip in row 3.
        for (int r = 0; r <= Size - 2; ++r) {
            Canvas->MoveTo(X + r, Y + r);
            Canvas->LineTo(X + 2 * Size - r - 1, Y + r); // LineTo leaves out its end point
        }
        Canvas->SetPixels(X + Size - 1, Y + Size - 1, Color);
    } else {
        int c = X + Size / 2;
        // Row r spans c-r through c+r, which is 2r+1 pixels, so the widest row is 2*Size-1 wide,
        // like the downward glyph's top row.
        for (int r = 0; r <= Size - 1; ++r) {
            Canvas->MoveTo(c - r, Y + r);
            Canvas->LineTo(c + r + 1, Y + r);
        }
    }
}

bool QOZIsTrueTypeFont(TFont* Font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font->Handle());
    TEXTMETRIC tm{};
    bool ok = GetTextMetrics(dc, &tm) != 0;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return ok && (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

bool QOZIsTrueTypeFontCheck(TCanvas* Canvas) {
    TEXTMETRIC tm{};
    return GetTextMetrics(Canvas->Handle(), &tm) && (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

Integer QOZGetFontHeight(TFont* Font) {
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, Font->Handle());
    SIZE sz{};
    // The extent of "Wq" covers both a capital and a descender; 0 is returned when no DC or no
    // extent could be had.
    bool ok = GetTextExtentPoint32(dc, u"Wq", 2, &sz) != 0;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return ok ? sz.cy : 0;
}

void QOZInvalidateRect(HWND Wnd, const TRect* R, bool Erase) {
    RECT r;
    if (R) r = *R;
    InvalidateRect(Wnd, R ? &r : nullptr, Erase);
}

// ---------------------------------------------------------------------------------------------
// Placement.

namespace {
// When a main form exists, the active form's monitor is used, or else the main form's; otherwise,
// or if that gives none, the first monitor is used. A rectangle the size of the screen is the last
// resort.
TRect CentringMonitor() {
    TMonitor* m = nullptr;
    if (Application && Application->MainForm()) {
        TCustomForm* f = Screen->ActiveCustomForm() ? Screen->ActiveCustomForm() : Application->MainForm();
        m = f->Monitor();
    }
    if (!m) m = Screen->Monitors(0);
    return m ? m->BoundsRect() : TRect(0, 0, Screen->Width(), Screen->Height());
}

TRect MainFormMonitor() {
    TMonitor* m = (Application && Application->MainForm()) ? Application->MainForm()->Monitor() : Screen->Monitors(0);
    return m ? m->BoundsRect() : TRect(0, 0, Screen->Width(), Screen->Height());
}

void MoveWindowTo(HWND Wnd, int X, int Y) {
    SetWindowPos(Wnd, nullptr, X, Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

Integer QOZCenterChild(TCustomForm* Parent, TCustomForm* Child, bool ShowModal) {
    if (!Parent || !Child) return 0;
    // Setting poDesigned makes the form keep the bounds given here rather than placing itself by
    // its Position setting.
    if (auto* f = dynamic_cast<TForm*>(Child)) f->SetPosition(poDesigned);
    TRect mon = CentringMonitor();
    // Example: a parent at Left 100 and Width 800 with a child of Width 300 gives x = 100 + 250 =
    // 350. x is then pulled back so the child ends within the monitor's width, and both
    // coordinates are kept at 0 or above.
    int x = Parent->Left() + (Parent->Width() - Child->Width()) / 2;
    if (x + Child->Width() > mon.Width()) x = mon.Width() - Child->Width();
    int y = Parent->Top() + (Parent->Height() - Child->Height()) / 2;
    if (y + Child->Height() > mon.Height()) y = mon.Height() - Child->Height();
    Child->SetBounds(std::max(x, 0), std::max(y, 0), Child->Width(), Child->Height());
    return ShowModal ? Child->ShowModal() : 0;
}

void QOZCenterForm(TCustomForm* Form) {
    TRect mon = CentringMonitor();
    Form->SetBounds((mon.Width() - Form->Width()) / 2, (mon.Height() - Form->Height()) / 2, Form->Width(),
                    Form->Height());
}

void QOZCenterWindow(HWND Wnd, bool UpperThird) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    int w = r.Width(), h = r.Height();
    TRect mon = MainFormMonitor();
    int x = mon.Left + (mon.Width() - w) / 2;
    // With UpperThird the spare height is split 1:2 instead of 1:1; a monitor 900 high and a
    // window 300 high give 200 above the window instead of 300.
    int y = mon.Top + (mon.Height() - h) / (UpperThird ? 3 : 2);
    x = std::max(0, std::min(x, mon.Width() - w));
    y = std::max(0, std::min(y, mon.Height() - h));
    MoveWindowTo(Wnd, x, y);
}

TRect QOZDlgGetTargetRect(TQOZDlgPosRel Rel) {
    switch (Rel) {
    // The work area excludes taskbars. The main form and active window cases fall back to the full
    // screen when there is no such form, as do values not listed.
    case brScreenWorkArea: {
        TRect wa = Screen->WorkAreaRect();
        return TRect(wa.Left, wa.Top, wa.Left + wa.Width(), wa.Top + wa.Height());
    }
    case brMainForm:
        if (Application && Application->MainForm()) return Application->MainForm()->BoundsRect();
        break;
    case brActiveWindow:
        if (Screen->ActiveCustomForm()) return Screen->ActiveCustomForm()->BoundsRect();
        break;
    default: break;
    }
    return TRect(0, 0, Screen->Width(), Screen->Height());
}

void QOZPositionWindow(HWND Wnd, const TRect& T, TQOZDlgPosition Position, bool) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    int w = r.Width(), h = r.Height();
    int left = T.Left, centre = T.Left + (T.Width() - w) / 2, right = T.Right - w;
    int top = T.Top, middle = T.Top + (T.Height() - h) / 2, bottom = T.Bottom - h;
    int x = 0, y = 0;
    switch (Position) {
    // bpCustom is placed like bpTopLeft; the chosen point is then pulled in so the window ends
    // inside the desktop's width and height and starts no further left or up than its left and
    // top.
    case bpCustom:
    case bpTopLeft: x = left, y = top; break;
    case bpTopCenter: x = centre, y = top; break;
    case bpTopRight: x = right, y = top; break;
    case bpCenterLeft: x = left, y = middle; break;
    case bpCenter: x = centre, y = middle; break;
    case bpCenterRight: x = right, y = middle; break;
    case bpBottomLeft: x = left, y = bottom; break;
    case bpBottomCenter: x = centre, y = bottom; break;
    case bpBottomRight: x = right, y = bottom; break;
    default: break;
    }
    TRect desk = Screen->DesktopRect();
    if (y + h > desk.Height()) y = desk.Height() - h;
    if (x + w > desk.Width()) x = desk.Width() - w;
    x = std::max(x, desk.Left);
    y = std::max(y, desk.Top);
    MoveWindowTo(Wnd, x, y);
}

// ---------------------------------------------------------------------------------------------
// Explode animations: XOR focus rectangles on the screen, so the second pass erases the first.

namespace {
void Pace(int Delay) {
    // Busy-waits Delay * 10000 iterations; volatile keeps the loop from being optimised away, so
    // the pause length depends on processor speed.
    for (volatile long i = 0; i < long(Delay) * 10000;) {
        i = i + 1;
    }
}
void XorRect(HDC DC, int L, int T, int R, int B) {
    RECT rc{L, T, R, B};
    DrawFocusRect(DC, &rc);
}
void Defaults(Integer& X, Integer& Y, Integer& Steps, Integer& Delay) {
    // A negative X means start at the mouse cursor, which replaces Y as well; Steps of 3 or fewer
    // become 40, and a non-positive Delay becomes 1.
    if (X < 0) {
        POINT p{};
        GetCursorPos(&p);
        X = p.X;
        Y = p.Y;
    }
    if (Steps <= 3) Steps = 40;
    if (Delay <= 0) Delay = 1;
}
} // namespace

void QOZExplodeFormExt(TCustomForm* Form, Integer X, Integer Y, Integer Steps, Integer Delay) {
    if (!Form) return;
    Defaults(X, Y, Steps, Delay);
    TRect R = Form->BoundsRect();
    HDC dc = GetDC(nullptr);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= Steps; ++i) {
            Pace(Delay);
            // Step i interpolates from the point (X, Y) to the form's corner and from zero to full
            // size, so at i = Steps the rectangle is exactly the form's bounds.
            int l = X + i * (R.Left - X) / Steps, t = Y + i * (R.Top - Y) / Steps;
            XorRect(dc, l, t, l + i * R.Width() / Steps, t + i * R.Height() / Steps);
        }
    ReleaseDC(nullptr, dc);
}

void QOZExplodeForm(TCustomForm* Form) { QOZExplodeFormExt(Form, -1, -1, 40, QOZApplication->DlgEffectDelay()); }

void QOZExplodeFormExt2(TCustomForm* Form, Integer X, Integer Y, Integer Steps, Integer WidthStart,
                        Integer HeightStart, Integer Delay, bool Travel) {
    if (!Form) return;
    Defaults(X, Y, Steps, Delay);
    TRect R = Form->BoundsRect();
    HDC dc = GetDC(nullptr);
    // m lies halfway horizontally between the start point and the form's left edge; the growing
    // phase starts there, at the form's bottom.
    int m = X + (R.Left - X) / 2;
    for (int pass = 0; pass < 2; ++pass) {
        if (Travel)
            for (int i = 1; i <= Steps; ++i) {
                Pace(Delay);
                int l = X + i * ((R.Left - X) / 2) / Steps, t = Y + i * (R.Bottom - Y) / Steps;
                XorRect(dc, l, t, l + WidthStart, t + HeightStart);
            }
        for (int i = 1; i <= Steps; ++i) {
            Pace(Delay);
            int l = m + i * (R.Left - m) / Steps, t = R.Bottom + i * (R.Top - R.Bottom) / Steps;
            XorRect(dc, l, t, l + WidthStart + i * (R.Width() - WidthStart) / Steps,
                    t + HeightStart + i * (R.Height() - HeightStart) / Steps);
        }
    }
    ReleaseDC(nullptr, dc);
}

void QOZExplodeForm2(TCustomForm* Form) {
    QOZExplodeFormExt2(Form, -1, -1, 40, 20, 10, QOZApplication->DlgEffectDelay(), true);
}

// ---------------------------------------------------------------------------------------------
// Clipboard.

String QOZGetTextFromClipBoard() {
    // Reads Unicode text only; the locked block is copied up to its terminator before unlocking,
    // and the clipboard is closed on every path once it has opened.
    if (!OpenClipboard(nullptr)) return String();
    String result;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const Char*>(GlobalLock(h))) {
            result = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return result;
}

void QOZCopyTextToClipboard(const String& Text, bool Convert) {
    String text = Convert ? QOZConvertBreaksFormat(Text) : Text;
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(Char));
    if (auto* p = static_cast<Char*>(GlobalLock(h))) {
        std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(Char));
        GlobalUnlock(h);
        SetClipboardData(CF_UNICODETEXT, h);
    }
    CloseClipboard();
}

String QOZConvertBreaksFormat(const String& Text) {
    String out;
    out.reserve(Text.size() + Text.size() / 8);
    for (size_t i = 0; i < Text.size(); ++i) {
        Char c = Text[i];
        if (c == u'\r') {
            out += u"\r\n";
            // A carriage return already followed by a line feed consumes both, so a lone CR, a
            // lone LF and a CR-LF pair each become one CR-LF pair.
            if (i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Custom colour lists in an INI file or the registry.

void QOZLoadCustomColorList(TObject* IniObject, const String& Section, TStrings* List) {
    auto* ini = dynamic_cast<TCustomIniFile*>(IniObject);
    // Only ini files and registry ini files are accepted; any other object leaves the list
    // untouched.
    if (!ini || !(dynamic_cast<TIniFile*>(IniObject) || dynamic_cast<TRegistryIniFile*>(IniObject))) return;
    List->Clear();
    ini->ReadSectionValues(Section, List);
}

void QOZSaveCustomColorList(TObject* IniObject, const String& Section, TStrings* List) {
    auto* ini = dynamic_cast<TCustomIniFile*>(IniObject);
    if (!ini || !(dynamic_cast<TIniFile*>(IniObject) || dynamic_cast<TRegistryIniFile*>(IniObject))) return;
    for (int i = 0; i < List->Count(); ++i) {
        String line = List->Strings(i);
        size_t eq = line.find(u'=');
        // Lines without '=' are skipped; each name is the text before the first '=', and its value
        // is looked up again through the list.
        if (eq == String::npos) continue;
        String name = line.substr(0, eq);
        ini->WriteString(Section, name, List->Values(name));
    }
}
