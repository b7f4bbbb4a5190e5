// Style hooks of buttons, check boxes, radio buttons, group boxes, panels, static text and progress bars.
//
// The system window classes draw their text in the system colours whatever a WM_CTLCOLOR* answer
// says, so these hooks paint the whole control. Each part follows the control's StyleElements:
// seClient the faces and backgrounds, seFont the text colour, seBorder frames and bevels; a part
// whose element is off is drawn as the classic control draws it, and a control with none of the
// elements it uses is left to its own painting.
#include "vcl/ThemesHooksButtons.h"

#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdButtons.h"
#include "vcl/ThemesInternal.h"
#include "win/CommCtrl.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_CLASS(THotTrackStyleHook)
IMPLEMENT_CLASS(TButtonStyleHook)
IMPLEMENT_CLASS(TCheckBoxStyleHook)
IMPLEMENT_CLASS(TRadioButtonStyleHook)
IMPLEMENT_CLASS(TGroupBoxStyleHook)
IMPLEMENT_CLASS(TPanelStyleHook)
IMPLEMENT_CLASS(TCustomControlStyleHook)
IMPLEMENT_CLASS(TStaticTextStyleHook)
IMPLEMENT_CLASS(TProgressBarStyleHook)

TColor StyledControlColor(TColor Color) {
    // Only values whose top byte is 0xFF are remapped; any other colour is returned unchanged.
    // clBtnFace becomes the style's panel colour so that a control on a panel matches it. Every
    // other value with that top byte goes through the style's system-colour table.
    if ((std::uint32_t(Color) & 0xFF000000u) != 0xFF000000u) return Color;
    TCustomStyleServices* s = StyleServices();
    if (Color == clBtnFace) return s->GetStyleColor(scPanel);
    return s->GetSystemColor(Color);
}

namespace {

// Reads the caption with room for the terminator. The count GetWindowText reports then trims the
// string, so the terminator and any unused tail are dropped. If the length call fails, the buffer
// still holds one character and the result is empty.
String WindowText(HWND h) {
    int n = GetWindowTextLength(h);
    String s(std::size_t(std::max(n, 0)) + 1, u'\0');
    n = GetWindowText(h, s.data(), n + 1);
    s.resize(std::size_t(n < 0 ? 0 : n));
    return s;
}

// A zero answer to WM_GETFONT means the window has no font of its own, so the VCL control's font
// handle is used instead.
HGDIOBJ WindowFont(HWND h, TControl* C) {
    if (auto f = reinterpret_cast<HGDIOBJ>(SendMessage(h, WM_GETFONT, 0, 0))) return f;
    return C->Font()->Handle();
}

// Draws Text in Color through the style, vertically centred also when it wraps.
void DrawCaption(HDC DC, const TThemedElementDetails& D, const String& Text, TRect R, UINT Flags, TColor Color) {
    TCustomStyleServices* s = StyleServices();
    // DT_VCENTER only works on single lines, so wrapped text is measured first and moved down by
    // half the leftover height. For example, a 40-pixel rect with 30 pixels of text moves down by
    // 5. Text taller than the rect gives dy <= 0 and stays at the top.
    if (Flags & DT_WORDBREAK) {
        TRect calc = R;
        s->GetTextExtent(DC, D, Text, TTextFormatFlags(Flags), R, calc);
        int dy = (R.Height() - calc.Height()) / 2;
        if (dy > 0) R.Top += dy;
    }
    s->DrawText(DC, D, Text, R, TTextFormatFlags(Flags), Color);
}

// The text flags the BUTTON class uses for a style word.
UINT ButtonTextFlags(DWORD Style, UINT DefHorz) {
    UINT f = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so masking with it yields one of the three
    // alignments. A value of 0 means none is set, and DefHorz applies: centred for push buttons,
    // left for check boxes.
    switch (Style & BS_CENTER) {
    case BS_LEFT: f |= DT_LEFT; break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    case BS_CENTER: f |= DT_CENTER; break;
    default: f |= DefHorz;
    }
    // Multi-line captions wrap and are centred by DrawCaption. Single-line ones use DT_VCENTER,
    // which needs DT_SINGLELINE.
    if (Style & BS_MULTILINE) f |= DT_WORDBREAK;
    else f |= DT_SINGLELINE | DT_VCENTER;
    return f;
}

// The classic two-tone frame of panels, in the given colours, shrinking R past it.
void Frame3D(HDC DC, TRect& R, TColor TopLeft, TColor BottomRight, int Width) {
    // Each pass draws a one-pixel ring and shrinks R by one, stopping early once R is empty.
    // Bottom and right are drawn after top and left, so the top-right and bottom-left corner
    // pixels take BottomRight. With Width 2, a 10x10 rect ends as the inner 6x6.
    for (int i = 0; i < Width && R.Right > R.Left && R.Bottom > R.Top; ++i) {
        FillSolid(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), TopLeft);
        FillSolid(DC, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), TopLeft);
        FillSolid(DC, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), BottomRight);
        FillSolid(DC, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), BottomRight);
        R.Inflate(-1, -1);
    }
}

// kGlyph is the side of the shield and arrow glyphs. kSplitWidth is the drop-down part's width
// when the window reports none.
constexpr int kGlyph = 16, kSplitWidth = 16;

String CommandLinkNote(HWND h) {
    // The reported length excludes the terminator. size goes to BCM_GETNOTE by pointer as the
    // buffer size in characters.
    DWORD size = DWORD(SendMessage(h, BCM_GETNOTELENGTH, 0, 0)) + 1;
    String note(size, u'\0');
    // A failed BCM_GETNOTE gives an empty note, which makes PaintCommandLink centre the caption
    // alone.
    if (!SendMessage(h, BCM_GETNOTE, reinterpret_cast<WPARAM>(&size), reinterpret_cast<LPARAM>(note.data()))) return {};
    // Cut at the first terminator. If none is found, find returns npos and min keeps the whole
    // buffer.
    note.resize(std::min<std::size_t>(note.find(u'\0'), note.size()));
    return note;
}

// WM_NCPAINT of a control with a one-pixel WS_BORDER: the window manager draws what it owns,
// then the line takes the style's border colour. False when the window has no such border.
bool PaintSingleBorder(HWND h, TMessage& M) {
    // Only the thin WS_BORDER line is restyled. Sizing and dialog frames are left to the window's
    // own non-client painting.
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    if (!(style & WS_BORDER) || (style & (WS_THICKFRAME | WS_DLGFRAME))) return false;
    // Default processing runs first so the window manager paints everything it owns in the
    // non-client area. Only the outermost pixel ring is then painted over.
    M.Result = DefWindowProc(h, M.Msg, M.WParam, M.LParam);
    RECT wr{};
    GetWindowRect(h, &wr);
    if (HDC dc = GetWindowDC(h)) {
        HBRUSH b = CreateSolidBrush(ColorToRGB(StyleServices()->GetStyleColor(scBorder)));
        // Window-DC coordinates start at the window's top-left corner, so the frame rect is built
        // from the window's size, not its screen position.
        RECT r{0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top};
        FrameRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(h, dc);
    }
    return true;
}

// Graphic children of a container the hook painted: the hook took the whole WM_PAINT, so they
// are painted here, as the control's own paint handler would.
void PaintGraphicChildren(TWinControl* C, HDC DC) { C->PaintControls(DC, nullptr); }

} // namespace

// ---------------------------------------------------------------------------------------------

bool THotTrackStyleHook::HandleMessage(TMessage& Message) {
    // Tracks whether the mouse is over the control for the hooks built on this one. A repaint is
    // requested only when the state changes, with no erase, because the paint hooks fill every
    // pixel.
    TWinControl* c = Control();
    switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        bool hot = Message.Msg == CM_MOUSEENTER;
        if (hot != FHot) {
            FHot = hot;
            if (c->HandleAllocated()) InvalidateRect(c->Handle(), nullptr, FALSE);
        }
        break;
    }
    case CM_ENABLEDCHANGED:
        // A control disabled under the mouse hears no leave notice.
        FHot = false;
        break;
    default: break;
    }
    // Returning false lets every message go on to the control's normal handling, so hot tracking
    // only observes.
    return false;
}

bool TButtonStyleHook::HandleMessage(TMessage& Message) {
    // The hot-tracking base runs for every message, painted or not, so Hot() is current when the
    // paint below reads it.
    inherited::HandleMessage(Message);
    if (Message.Msg != WM_PAINT && Message.Msg != WM_PRINTCLIENT) return false;
    auto* button = dynamic_cast<TCustomButton*>(Control());
    if (!button || !button->HandleAllocated()) return false;
    bool client = StyleClient(), font = StyleFont();
    // With neither faces nor text styled there is nothing to restyle, and the button paints
    // itself.
    if (!client && !font) return false;
    HWND h = button->Handle();
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    DWORD type = style & BS_TYPEMASK;
    // Command links have their own layout in PaintCommandLink. Check boxes, radio buttons, group
    // boxes and owner-drawn buttons fall through to the control's own painting.
    if (type == BS_COMMANDLINK || type == BS_DEFCOMMANDLINK)
        return PaintHookMessage(button->Handle(), Message, [&](HDC dc) { PaintCommandLink(dc); });
    bool split = type == BS_SPLITBUTTON || type == BS_DEFSPLITBUTTON;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && !split) return false;
    return PaintHookMessage(button->Handle(), Message, [&](HDC dc) {
        TCustomStyleServices* s = StyleServices();
        LRESULT state = SendMessage(h, BM_GETSTATE, 0, 0);
        bool enabled = IsWindowEnabled(h) != 0;
        bool pressed = (state & BST_PUSHED) != 0;
        bool focused = (state & BST_FOCUS) != 0;
        bool isDefault = type == BS_DEFPUSHBUTTON || type == BS_DEFSPLITBUTTON;
        // Hot comes from the hook's mouse tracking or from the window's own BST_HOT bit, whichever
        // is set.
        bool hot = Hot() || (state & BST_HOT);
        // Face priority is disabled, pressed, hot, then default-or-focused, then normal. A focused
        // button under the mouse therefore shows the hot face.
        TThemedButton element = !enabled ? tbPushButtonDisabled
                                : pressed ? tbPushButtonPressed
                                : hot ? tbPushButtonHot
                                : isDefault || focused ? tbPushButtonDefaulted
                                : tbPushButtonNormal;
        // The text colour follows the same priority, except that a default button that is neither
        // focused nor hot keeps the normal text colour.
        TStyleFont fontColor = !enabled ? sfButtonTextDisabled
                               : pressed ? sfButtonTextPressed
                               : hot ? sfButtonTextHot
                               : focused ? sfButtonTextFocused
                               : sfButtonTextNormal;
        TThemedElementDetails d = s->GetElementDetails(element);
        RECT rcw{};
        GetClientRect(h, &rcw);
        TRect rc = rcw;
        if (client) {
            // Rounded corners show the control's colour, as the classic face's surroundings do.
            FillSolid(dc, rc, StyledControlColor(button->Color()));
            s->DrawElement(dc, d, rc);
        } else {
            FillSolid(dc, rc, button->Color());
            TRect r = rc;
            if (isDefault) {
                FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
                r.Inflate(-1, -1);
            }
            DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? UINT(DFCS_PUSHED) : 0u));
        }
        // The window's font goes into the DC for all caption measuring and drawing. The old font
        // is restored at the end.
        HGDIOBJ oldFont = SelectObject(dc, WindowFont(h, button));
        TColor color = HookTextColor(font, fontColor, button, enabled);
        TRect tr = rc;
        if (split) {
            // The drop-down part, as the window lays it out; a line parts it from the caption.
            BUTTON_SPLITINFO si{BCSIF_STYLE | BCSIF_SIZE, nullptr, 0, {0, 0}};
            SendMessage(h, BCM_GETSPLITINFO, 0, reinterpret_cast<LPARAM>(&si));
            // The split width is the window's reported size, or kSplitWidth if it reports none,
            // capped at the client width. On an 80-pixel button with no size reported, the drop
            // part spans 64 to 80 and the caption keeps 0 to 64.
            int w = std::min(int(rc.Width()), si.size.cx > 0 ? int(si.size.cx) : kSplitWidth);
            // With BCSS_NOSPLIT the arrow sits in a kSplitWidth strip at the right, but the
            // caption keeps the full width and no separator line is drawn.
            bool left = (si.uSplitStyle & BCSS_ALIGNLEFT) != 0, noSplit = (si.uSplitStyle & BCSS_NOSPLIT) != 0;
            TRect drop = noSplit ? TRect(rc.Right - kSplitWidth, rc.Top, rc.Right, rc.Bottom)
                         : left  ? TRect(rc.Left, rc.Top, rc.Left + w, rc.Bottom)
                                 : TRect(rc.Right - w, rc.Top, rc.Right, rc.Bottom);
            if (!noSplit) {
                if (left) tr.Left = drop.Right;
                else tr.Right = drop.Left;
                TColor line = clNone;
                // The separator uses the style's border colour when faces are styled and the
                // element has one, and clBtnShadow otherwise.
                if (!client || !s->GetElementColor(d, ecBorderColor, line)) line = clBtnShadow;
                int x = left ? drop.Right - 1 : drop.Left;
                FillSolid(dc, TRect(x, rc.Top + 4, x + 1, rc.Bottom - 4), line);
            }
            // The arrow moves by one pixel when pressed, as the caption does below, giving the
            // pushed-in look.
            if (pressed) drop.Offset(1, 1);
            DrawButtonDropArrow(dc, drop, ColorToRGB(color));
        }
        // The caption gets 4 pixels of padding at the sides and 2 at the top and bottom.
        tr.Inflate(-4, -2);
        if (pressed) tr.Offset(1, 1);
        String text = WindowText(h);
        if (button->ElevationRequired()) {
            // The shield leads the caption; the two are centred together.
            TRect ext;
            // The caption's single-line width is needed to centre the shield and text as one
            // group.
            s->GetTextExtent(dc, d, text, TTextFormatFlags(DT_SINGLELINE), ext);
            // For example, with a 100-pixel text area and 40-pixel text, the group is 16 + 4 + 40
            // = 60 wide. x is then tr.Left + 20, and the text begins at tr.Left + 40. A group
            // wider than the area starts at tr.Left.
            int x = tr.Left + std::max(0, (tr.Width() - kGlyph - 4 - ext.Width()) / 2);
            TColor face = font ? s->GetSystemColor(clHighlight) : TColor(enabled ? clHighlight : clBtnFace);
            DrawElevationShield(dc, x, tr.Top + (tr.Height() - kGlyph) / 2, ColorToRGB(color), ColorToRGB(face));
            tr.Left = x + kGlyph + 4;
            // The text rect is cut to the measured width plus one, so DT_CENTER in DrawCaption
            // keeps the text right after the shield.
            tr.Right = std::max(tr.Left, tr.Left + ext.Width() + 1);
        }
        DrawCaption(dc, d, text, tr, ButtonTextFlags(style, DT_CENTER), color);
        if (focused) {
            TRect fr = rc;
            fr.Inflate(-4, -4);
            // The focus rectangle sits 4 pixels inside the client area. DrawFocusRect inverts
            // pixels, so it is drawn after everything else.
            DrawFocusRect(dc, &fr);
        }
        SelectObject(dc, oldFont);
    });
}

// Flat at rest; the style's command-link face under the mouse, pressed, or as the default.
void TButtonStyleHook::PaintCommandLink(HDC DC) {
    constexpr int kMargin = 8;
    // The static cast holds because this is only called from HandleMessage after its dynamic_cast
    // to TCustomButton has succeeded.
    auto* button = static_cast<TCustomButton*>(Control());
    HWND h = button->Handle();
    TCustomStyleServices* s = StyleServices();
    bool client = StyleClient(), font = StyleFont();
    LRESULT state = SendMessage(h, BM_GETSTATE, 0, 0);
    bool enabled = IsWindowEnabled(h) != 0;
    bool pressed = (state & BST_PUSHED) != 0;
    bool focused = (state & BST_FOCUS) != 0;
    bool hot = Hot() || (state & BST_HOT);
    bool isDefault = (GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_DEFCOMMANDLINK;
    // A face is drawn only on enabled links that are pressed, hot, focused or the default.
    // Otherwise the link shows just glyph and text on the background.
    bool face = enabled && (pressed || hot || focused || isDefault);
    // Focused and default links without hover or press share the Defaulted element. Disabled links
    // use the Disabled element, which has no face.
    TThemedButton element = !enabled ? tbCommandLinkDisabled : pressed ? tbCommandLinkPressed
                            : hot ? tbCommandLinkHot : face ? tbCommandLinkDefaulted : tbCommandLinkNormal;
    TThemedElementDetails d = s->GetElementDetails(element);
    RECT rcw{};
    GetClientRect(h, &rcw);
    TRect rc = rcw;
    FillSolid(DC, rc, client ? StyledControlColor(button->Color()) : button->Color());
    if (face && client) s->DrawElement(DC, d, rc);
    else if (face) DrawEdge(DC, &rc, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // On a face the text takes the button colours, at rest the colours of text on the panel.
    TStyleFont textFont = !enabled ? sfButtonTextDisabled : pressed ? sfButtonTextPressed : hot ? sfButtonTextHot
                          : face ? sfButtonTextNormal : sfTextLabelNormal;
    TColor text = HookTextColor(font, textFont, button, enabled);
    // The accent colours the arrow, and the inner part of the shield, as an active link colour. A
    // disabled link uses the text colour when text is styled and clGrayText when it is not.
    TColor accent = font ? (enabled ? s->GetSystemColor(clHotLight) : text) : (enabled ? clHotLight : clGrayText);
    TRect cr = rc;
    cr.Inflate(-kMargin, -kMargin);
    if (pressed) cr.Offset(1, 1);
    HGDIOBJ oldFont = SelectObject(DC, WindowFont(h, button));
    // The caption is drawn in a bold copy of the window's font, built from the LOGFONT of the font
    // now selected.
    LOGFONT lf{};
    GetObject(GetCurrentObject(DC, OBJ_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirect(&lf);
    String caption = WindowText(h), note = CommandLinkNote(h);
    // The text column starts past the glyph and a margin-wide gap.
    TRect tr(cr.Left + kGlyph + kMargin, cr.Top, cr.Right, cr.Bottom);
    TTextFormat wrap = TTextFormatFlags(DT_LEFT | DT_WORDBREAK);
    TRect calc = tr;
    SelectObject(DC, bold);
    // calc receives the wrapped caption's size within the column. It fixes the caption's height
    // and where the note begins.
    s->GetTextExtent(DC, d, caption, wrap, tr, calc);
    // Without a note the caption sits in the middle; with one the two start at the top.
    int top = note.empty() ? cr.Top + std::max(0, (cr.Height() - calc.Height()) / 2) : cr.Top;
    // Without a note, the glyph is centred on the caption block. With one, it lines up with the
    // top of the caption.
    int glyphTop = note.empty() ? top + (calc.Height() - kGlyph) / 2 : top;
    if (button->ElevationRequired()) DrawElevationShield(DC, cr.Left, glyphTop, ColorToRGB(text), ColorToRGB(accent));
    else DrawCommandLinkArrow(DC, cr.Left, glyphTop, ColorToRGB(accent));
    tr.Top = top;
    tr.Bottom = top + calc.Height();
    s->DrawText(DC, d, caption, tr, wrap, text);
    // The regular font is selected back before the bold one is deleted, because a font must not be
    // deleted while it is selected in a DC. The note is drawn in regular weight.
    SelectObject(DC, WindowFont(h, button));
    DeleteObject(bold);
    if (!note.empty()) {
        // The note starts 2 pixels below the caption and wraps in the same column, clipped at the
        // content bottom.
        TRect nr(tr.Left, tr.Bottom + 2, cr.Right, cr.Bottom);
        s->DrawText(DC, d, note, nr, wrap, text);
    }
    if (focused) {
        TRect f = rc;
        f.Inflate(-3, -3);
        DrawFocusRect(DC, &f);
    }
    SelectObject(DC, oldFont);
}

bool TCheckBoxStyleHook::HandleMessage(TMessage& Message) {
    // The hot-tracking base runs first for every message, as in the push-button hook.
    inherited::HandleMessage(Message);
    if (Message.Msg != WM_PAINT && Message.Msg != WM_PRINTCLIENT) return false;
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return false;
    bool client = StyleClient(), font = StyleFont();
    if (!client && !font) return false;
    HWND h = c->Handle();
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    DWORD type = style & BS_TYPEMASK;
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
    // Push-like check boxes and radio buttons look like buttons and are left to their own
    // painting, as are all other button types.
    if ((!radio && !check) || (style & BS_PUSHLIKE)) return false;
    return PaintHookMessage(c->Handle(), Message, [&](HDC dc) {
        TCustomStyleServices* s = StyleServices();
        LRESULT state = SendMessage(h, BM_GETSTATE, 0, 0);
        // The low two bits hold the check state: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
        UINT checked = UINT(state & 3);
        bool enabled = IsWindowEnabled(h) != 0;
        bool pressed = (state & BST_PUSHED) != 0;
        bool focused = (state & BST_FOCUS) != 0;
        bool hot = Hot() || (state & BST_HOT);
        // Normal, hot, pressed, disabled follow each other in every run of the family.
        int offset = !enabled ? 3 : pressed ? 2 : hot ? 1 : 0;
        TThemedButton element;
        // Radio buttons have no mixed state here. Anything but BST_CHECKED draws as unchecked. For
        // example, a checked check box under the mouse uses tbCheckBoxCheckedNormal + 1.
        if (radio) element = TThemedButton((checked == BST_CHECKED ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal) + offset);
        else element = TThemedButton((checked == BST_CHECKED ? tbCheckBoxCheckedNormal
                                      : checked == BST_INDETERMINATE ? tbCheckBoxMixedNormal
                                                                     : tbCheckBoxUncheckedNormal) + offset);
        TStyleFont fontColor;
        if (radio)
            fontColor = !enabled ? sfRadioButtonTextDisabled : pressed ? sfRadioButtonTextPressed : hot ? sfRadioButtonTextHot
                        : focused ? sfRadioButtonTextFocused : sfRadioButtonTextNormal;
        else
            fontColor = !enabled ? sfCheckBoxTextDisabled : pressed ? sfCheckBoxTextPressed : hot ? sfCheckBoxTextHot
                        : focused ? sfCheckBoxTextFocused : sfCheckBoxTextNormal;
        TThemedElementDetails d = s->GetElementDetails(element);

        RECT rcw{};
        GetClientRect(h, &rcw);
        TRect rc = rcw;
        FillSolid(dc, rc, client ? StyledControlColor(c->Color()) : c->Color());
        // The classic glyph is 13 by 13. A styled box takes the style's actual size when the style
        // reports a positive one.
        TSize box{13, 13};
        if (client) {
            TSize sz;
            if (s->GetElementSize(dc, d, esActual, sz) && sz.cx > 0 && sz.cy > 0) box = sz;
        }
        bool right = (style & BS_RIGHTBUTTON) != 0;
        // The box is centred vertically and placed at the left, or at the right with
        // BS_RIGHTBUTTON.
        int top = rc.Top + (rc.Height() - box.cy) / 2;
        TRect br = right ? TRect(rc.Right - box.cx, top, rc.Right, top + box.cy) : TRect(rc.Left, top, rc.Left + box.cx, top + box.cy);
        if (client) {
            s->DrawElement(dc, d, br);
        } else {
            // The classic glyph keeps the check state, press and disabled look through the DFCS
            // flags.
            UINT st = radio ? UINT(DFCS_BUTTONRADIO) : checked == BST_INDETERMINATE ? UINT(DFCS_BUTTON3STATE) : UINT(DFCS_BUTTONCHECK);
            if (checked != BST_UNCHECKED) st |= DFCS_CHECKED;
            if (pressed) st |= DFCS_PUSHED;
            if (!enabled) st |= DFCS_INACTIVE;
            RECT fr = br;
            DrawFrameControl(dc, &fr, DFC_BUTTON, st);
        }
        TRect tr = rc;
        // The text starts 4 pixels past the box on whichever side the box is on.
        if (right) tr.Right -= box.cx + 4;
        else tr.Left += box.cx + 4;
        HGDIOBJ oldFont = SelectObject(dc, WindowFont(h, c));
        String text = WindowText(h);
        UINT flags = ButtonTextFlags(style, DT_LEFT);
        TColor color = HookTextColor(font, fontColor, c, enabled);
        DrawCaption(dc, d, text, tr, flags, color);
        // The focus rectangle wraps the measured text, 1 pixel out on each side and centred
        // vertically like the text. Its right edge is clamped to the text area. A control with no
        // caption shows no focus rectangle.
        if (focused && !text.empty()) {
            TRect calc = tr;
            s->GetTextExtent(dc, d, text, TTextFormatFlags(flags), tr, calc);
            TRect fr(tr.Left - 1, rc.Top + (rc.Height() - calc.Height()) / 2 - 1, tr.Left + calc.Width() + 1,
                     rc.Top + (rc.Height() + calc.Height()) / 2 + 1);
            fr.Right = std::min(fr.Right, tr.Right);
            DrawFocusRect(dc, &fr);
        }
        SelectObject(dc, oldFont);
    });
}

bool TGroupBoxStyleHook::HandleMessage(TMessage& Message) {
    // This hook does not call the hot-tracking base. A group box's look does not depend on the
    // mouse.
    auto* box = dynamic_cast<TCustomGroupBox*>(Control());
    if (!box || !box->HandleAllocated()) return false;
    bool client = StyleClient(), font = StyleFont(), border = StyleBorder();
    if (!client && !font && !border) return false;
    switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return true; // the paint below covers every pixel
    case WM_PAINT:
    case WM_PRINTCLIENT: break;
    default: return false;
    }
    return PaintHookMessage(box->Handle(), Message, [&](HDC dc) {
        TCustomStyleServices* s = StyleServices();
        bool enabled = box->Enabled();
        TThemedElementDetails d = s->GetElementDetails(enabled ? tbGroupBoxNormal : tbGroupBoxDisabled);
        TColor back = client ? StyledControlColor(box->Color()) : box->Color();
        TRect r = box->ClientRect();
        FillSolid(dc, r, back);
        HGDIOBJ oldFont = SelectObject(dc, box->Font()->Handle());
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        // The frame starts half a text line down, so its top edge runs through the middle of the
        // caption.
        int h = tm.tmHeight;
        TRect frame(0, h / 2, r.Right, r.Bottom);
        if (border) s->DrawElement(dc, d, frame);
        else DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        String text = box->Caption();
        if (!text.empty()) {
            TRect tr(8, 0, 8, h);
            // The caption is measured in the band from 8 pixels in to 8 pixels short of the right
            // edge. tr receives its extent.
            s->GetTextExtent(dc, d, text, TTextFormatFlags(DT_SINGLELINE), TRect(8, 0, r.Right - 8, h), tr);
            // The background is filled 2 pixels wider on each side than the text, cutting a gap in
            // the frame line. tr is then shrunk back for drawing.
            tr.Inflate(2, 0);
            FillSolid(dc, tr, back);
            tr.Inflate(-2, 0);
            TColor color = HookTextColor(font, enabled ? sfGroupBoxTextNormal : sfGroupBoxTextDisabled, box, enabled);
            s->DrawText(dc, d, text, tr, TTextFormatFlags(DT_SINGLELINE | DT_LEFT | DT_NOCLIP), color);
        }
        SelectObject(dc, oldFont);
        // Graphic children are painted last so they lie above the frame and caption.
        PaintGraphicChildren(box, dc);
    });
}

bool TPanelStyleHook::HandleMessage(TMessage& Message) {
    auto* panel = dynamic_cast<TCustomPanel*>(Control());
    if (!panel || !panel->HandleAllocated()) return false;
    bool client = StyleClient(), font = StyleFont(), border = StyleBorder();
    if (!client && !font && !border) return false;
    switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return true;
    // Non-client painting is taken only when borders are styled and the panel has a thin
    // WS_BORDER. Otherwise the window paints its own frame.
    case WM_NCPAINT: return border && PaintSingleBorder(panel->Handle(), Message);
    case WM_PAINT:
    case WM_PRINTCLIENT: break;
    default: return false;
    }
    return PaintHookMessage(panel->Handle(), Message, [&](HDC dc) {
        TCustomStyleServices* s = StyleServices();
        bool enabled = panel->Enabled();
        TRect r = panel->ClientRect();
        FillSolid(dc, r, client ? StyledControlColor(panel->Color()) : panel->Color());
        // The style's own light and shadow keep the bevels' raised and lowered look.
        TColor light = border ? s->GetSystemColor(clBtnHighlight) : TColor(clBtnHighlight);
        TColor shadow = border ? s->GetSystemColor(clBtnShadow) : TColor(clBtnShadow);
        int width = panel->BevelWidth();
        // Each bevel shrinks r by the bevel width. bvSpace leaves that gap unpainted, showing the
        // background, and bvNone takes no room.
        auto bevel = [&](TBevelCut cut) {
            if (cut == bvNone) return;
            if (cut == bvSpace) {
                r.Inflate(-width, -width);
                return;
            }
            bool raised = cut == bvRaised;
            Frame3D(dc, r, raised ? light : shadow, raised ? shadow : light, width);
        };
        // The order is outer bevel, then the border width, then the inner bevel. For example, with
        // BevelWidth 1, BorderWidth 2 and both bevels drawn, the caption rect ends 4 pixels in on
        // every side.
        bevel(panel->BevelOuter());
        r.Inflate(-panel->BorderWidth(), -panel->BorderWidth());
        bevel(panel->BevelInner());
        String text = panel->Caption();
        if (panel->ShowCaption() && !text.empty()) {
            // DT_SINGLELINE is required for the DT_VCENTER and DT_BOTTOM choices below to take
            // effect.
            UINT flags = DT_EXPANDTABS | DT_SINGLELINE;
            switch (panel->Alignment()) {
            case taLeftJustify: flags |= DT_LEFT; break;
            case taRightJustify: flags |= DT_RIGHT; break;
            case taCenter: flags |= DT_CENTER; break;
            }
            switch (panel->VerticalAlignment()) {
            case taAlignTop: flags |= DT_TOP; break;
            case taAlignBottom: flags |= DT_BOTTOM; break;
            case taVerticalCenter: flags |= DT_VCENTER; break;
            }
            HGDIOBJ oldFont = SelectObject(dc, panel->Font()->Handle());
            TColor color = HookTextColor(font, enabled ? sfPanelTextNormal : sfPanelTextDisabled, panel, enabled);
            // The caption is placed within the rect left inside the bevels.
            s->DrawText(dc, s->GetElementDetails(tpPanelBackground), text, r, TTextFormatFlags(flags), color);
            SelectObject(dc, oldFont);
        }
        PaintGraphicChildren(panel, dc);
    });
}

bool TCustomControlStyleHook::HandleMessage(TMessage& Message) {
    // Only background erasing is handled, and only when faces are styled.
    if (Message.Msg != WM_ERASEBKGND || !StyleClient()) return false;
    TWinControl* c = Control();
    TColor color = c->Color();
    // Opaque controls paint every pixel themselves; plain colours are the user's own.
    if (c->ControlStyle().Contains(csOpaque) || (std::uint32_t(color) & 0xFF000000u) != 0xFF000000u) return false;
    // WParam carries the DC to erase. Without a DC or a window there is nothing to fill.
    if (!c->HandleAllocated() || !Message.WParam) return false;
    RECT r{};
    GetClientRect(c->Handle(), &r);
    FillSolid(reinterpret_cast<HDC>(Message.WParam), r, StyledControlColor(color));
    // A nonzero result tells the window the background is already erased.
    Message.Result = 1;
    return true;
}

bool TStaticTextStyleHook::HandleMessage(TMessage& Message) {
    auto* st = dynamic_cast<TCustomStaticText*>(Control());
    if (!st || !st->HandleAllocated()) return false;
    bool client = StyleClient(), font = StyleFont(), border = StyleBorder();
    // Non-client painting depends only on the border element, so it is checked before the client
    // and font test.
    if (Message.Msg == WM_NCPAINT) return border && PaintSingleBorder(st->Handle(), Message);
    if (Message.Msg != WM_PAINT && Message.Msg != WM_PRINTCLIENT) return false;
    if (!client && !font) return false;
    HWND h = st->Handle();
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    DWORD type = style & SS_TYPEMASK;
    // Only the plain text types are painted here. Icon, bitmap, frame, owner-draw and other static
    // types keep their own painting.
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
        return false;
    return PaintHookMessage(st->Handle(), Message, [&](HDC dc) {
        TCustomStyleServices* s = StyleServices();
        bool enabled = IsWindowEnabled(h) != 0;
        RECT rcw{};
        GetClientRect(h, &rcw);
        TRect rc = rcw;
        // Transparent text shows its parent's background.
        TColor back = st->Transparent() && st->Parent() ? st->Parent()->Color() : st->Color();
        FillSolid(dc, rc, client ? StyledControlColor(back) : back);
        if (style & SS_SUNKEN) {
            // The sunken edge shrinks rc, so the text stays inside it. The styled call gets rc
            // back as its content rect, and the classic call uses BF_ADJUST.
            if (border) s->DrawEdge(dc, s->GetElementDetails(tpPanelBevel), rc, BDR_SUNKENOUTER, BF_RECT, &rc);
            else DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        }
        String text = WindowText(h);
        // An empty caption leaves just the background and edge.
        if (text.empty()) return;
        UINT fmt = DT_EXPANDTABS;
        switch (type) {
        case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE: fmt |= DT_LEFT | DT_SINGLELINE; break;
        case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT; break;
        default: fmt |= DT_LEFT | DT_WORDBREAK; break;
        }
        if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
        switch (style & SS_ELLIPSISMASK) {
        case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS; break;
        case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS; break;
        case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS; break;
        default: break;
        }
        // The ellipsis flags need single-line text, so any ellipsis style turns off word wrapping.
        if (style & SS_ELLIPSISMASK) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE;
        // SS_CENTERIMAGE draws the text as one line centred vertically. This works because
        // DT_VCENTER takes effect only on single lines.
        if (style & SS_CENTERIMAGE) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
        HGDIOBJ oldFont = SelectObject(dc, WindowFont(h, st));
        TColor color = HookTextColor(font, enabled ? sfTextLabelNormal : sfTextLabelDisabled, st, enabled);
        s->DrawText(dc, s->GetElementDetails(enabled ? ttlTextLabelNormal : ttlTextLabelDisabled), text, rc,
            TTextFormatFlags(fmt), color);
        SelectObject(dc, oldFont);
    });
}

namespace {
constexpr UINT_PTR kMarqueeTimer = 1; // the window's own timer for its band

// The marquee band: a fifth of the bar, and the step it moves by on each tick.
int BandLength(int Extent) { return std::max(10, Extent / 5); }
// For example, a 200-pixel bar has a 40-pixel band, and a 20-pixel-thick bar moves it by 20 * 2 /
// 3 + 1 = 14 pixels a tick. The minimums of 10 and 3 keep the band visible and moving on small
// bars.
int BandStep(int Thickness) { return std::max(3, Thickness * 2 / 3 + 1); }
} // namespace

bool TProgressBarStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return false;
    HWND h = c->Handle();
    // Style and client size are read on every message, so they follow any change in either.
    bool marqueeStyle = (GetWindowLong(h, GWL_STYLE) & PBS_MARQUEE) != 0;
    RECT rcw{};
    GetClientRect(h, &rcw);
    bool vertical = (GetWindowLong(h, GWL_STYLE) & PBS_VERTICAL) != 0;
    // extent runs along the fill direction and thickness across it.
    int extent = vertical ? rcw.Height() : rcw.Width(), thickness = vertical ? rcw.Width() : rcw.Height();
    switch (Message.Msg) {
    // The marquee state is mirrored only for PBS_MARQUEE bars. Stopping it sends the band back to
    // the start. Returning false lets the window act on the message too.
    case PBM_SETMARQUEE:
        if (marqueeStyle) {
            FMarquee = Message.WParam != 0;
            if (!FMarquee) FMarqueeAt = 0;
        }
        return false;
    case WM_TIMER:
        // The window moves its band on the same tick and repaints.
        if (marqueeStyle && Message.WParam == kMarqueeTimer) {
            FMarquee = true;
            FMarqueeAt += BandStep(thickness);
            // The band wraps once its trailing edge passes the end. With extent 200 and a band of
            // 40, FMarqueeAt resets when it reaches 240.
            if (FMarqueeAt - BandLength(extent) >= extent) FMarqueeAt = 0;
        }
        return false;
    case WM_PAINT:
    case WM_PRINTCLIENT: break;
    default: return false;
    }
    // Faces and bar are all drawn by the style. If faces are not styled, the window paints itself.
    if (!StyleClient()) return false;
    // The error and paused colours say something the style has no element for.
    if (SendMessage(h, PBM_GETSTATE, 0, 0) != LRESULT(PBST_NORMAL)) return false;
    return PaintHookMessage(c->Handle(), Message, [&](HDC dc) {
        TCustomStyleServices* s = StyleServices();
        PBRANGE range{0, 100};
        // With wParam TRUE, PBM_GETRANGE fills the PBRANGE structure. The 0 to 100 start is kept
        // if it does not.
        SendMessage(h, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        int pos = int(SendMessage(h, PBM_GETPOS, 0, 0));
        TRect rc = rcw;
        // The bar's rounded corners show the background around it.
        FillSolid(dc, rc, StyledControlColor(c->Parent() ? c->Parent()->Color() : TColor(clBtnFace)));
        TThemedElementDetails bar = s->GetElementDetails(vertical ? tpBarVert : tpBar);
        s->DrawElement(dc, bar, rc);
        TRect in;
        // Without a content rect from the style, the well is the whole client area, less the
        // 1-pixel inset below.
        if (!s->GetElementContentRect(dc, bar, rc, in)) in = rc;
        in.Inflate(-1, -1);
        int well = vertical ? in.Height() : in.Width();
        // The filled span [from, to), counted from the low end.
        int from = 0, to = 0;
        if (marqueeStyle) {
            if (FMarquee) {
                // The band's place is counted on the whole bar, as the window counts it.
                from = FMarqueeAt - BandLength(extent);
                to = FMarqueeAt;
            }
        } else {
            double span = double(range.iHigh) - double(range.iLow);
            // For example, with range 0 to 100, position 25 and a 198-pixel well, the fill runs to
            // int(49.5 + 0.5) = 50. An empty or reversed range fills nothing, and positions
            // outside the range are clamped.
            double frac = span > 0 ? std::clamp((double(pos) - range.iLow) / span, 0.0, 1.0) : 0.0;
            to = int(frac * well + 0.5);
        }
        from = std::max(from, 0);
        to = std::min(to, well);
        // An empty span leaves the bare bar, as for a stopped marquee.
        if (to <= from) return;
        TRect chunk = in;
        if (vertical) {
            // Vertical bars fill upward from the bottom edge.
            chunk.Bottom = in.Bottom - from;
            chunk.Top = in.Bottom - to;
        } else {
            chunk.Left = in.Left + from;
            chunk.Right = in.Left + to;
        }
        s->DrawElement(dc, s->GetElementDetails(vertical ? tpChunkVert : tpChunk), chunk);
    });
}

void RegisterButtonStyleHooks(TStyleHookList& Hooks) {
    // Pairs each control class with the hook class that paints it. TRadioButton gets its own hook
    // class, while TCustomCheckBox uses the check-box hook.
    Hooks.emplace_back(TCustomControl::StaticClass(), TCustomControlStyleHook::StaticClass());
    Hooks.emplace_back(TCustomButton::StaticClass(), TButtonStyleHook::StaticClass());
    Hooks.emplace_back(TCustomCheckBox::StaticClass(), TCheckBoxStyleHook::StaticClass());
    Hooks.emplace_back(TRadioButton::StaticClass(), TRadioButtonStyleHook::StaticClass());
    Hooks.emplace_back(TCustomGroupBox::StaticClass(), TGroupBoxStyleHook::StaticClass());
    Hooks.emplace_back(TCustomPanel::StaticClass(), TPanelStyleHook::StaticClass());
    Hooks.emplace_back(TCustomStaticText::StaticClass(), TStaticTextStyleHook::StaticClass());
    Hooks.emplace_back(TProgressBar::StaticClass(), TProgressBarStyleHook::StaticClass());
}
