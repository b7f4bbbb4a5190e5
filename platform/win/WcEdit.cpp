// The EDIT window class: single- and multi-line text with selection, caret, clipboard,
// one-level undo, scrolling and word wrap, drawn with system colours.

#include "WcListInternal.h"
#include "win/Windows.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <new>
#include <stdexcept>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// One displayed line: an offset into Text and a length. The break characters sit between one
// line's end and the next line's Start, so the next Start lies 0 further on after a wrap, 1 after
// a lone \r or \n, and 2 after \r\n.
struct TLine {
    int Start;
    int Len; // without the line break
};

// Per-window state, owned by the Edits map under its HWND rather than by window extra bytes.
// Anchor is the fixed end of the selection and Caret the moving end; both are offsets into Text.
// Lines is rebuilt by Layout, and its readers index it assuming at least one entry.
struct TEdit {
    HWND Wnd = nullptr;
    String Text;
    int Anchor = 0, Caret = 0;
    // Single-line default. Creation raises it for multi-line edits, and only ReplaceSel with
    // limited set enforces it.
    int Limit = 30000;
    bool Modified = false;
    // Zero shows the text unmasked even under ES_PASSWORD, because Shown checks it.
    Char Pwd = 0;
    HFONT Font = nullptr;
    int LMargin = 1, RMargin = 1;
    // Subtracted from every line's x in LineX, so positive values move text left.
    int XOffset = 0; // pixels scrolled horizontally
    // Index into Lines of the first line drawn. Only multi-line code moves it.
    int TopLine = 0;
    bool CanUndo = false;
    // A full copy of the text before the last undoable edit. Undo swaps it in, so a second Undo
    // reapplies the edit.
    String UndoText;
    int UndoAnchor = 0, UndoCaret = 0;
    std::vector<TLine> Lines;
    bool Focused = false;
    bool Tracking = false;
    // Placeholder until Layout reads the font's tmHeight. After that it is at least 1, so the
    // divisions by it in CharAt and VisibleLines have a nonzero divisor.
    int LineHeight = 13;
    // The column the caret wants on vertical moves, so passing a short line keeps it.
    int WantX = -1;
    // The scroll bars asked for at creation; hiding a bar clears its style bit.
    bool WantV = false, WantH = false;

    // Read from the window on every call, so style changes made through SetWindowLong, as in
    // EM_SETREADONLY, apply at once.
    DWORD Style() const { return DWORD(GetWindowLong(Wnd, GWL_STYLE)); }
    bool Multi() const { return (Style() & ES_MULTILINE) != 0; }
    int SelMin() const { return std::min(Anchor, Caret); }
    int SelMax() const { return std::max(Anchor, Caret); }
};

// A function-local static, so the map is built on first use.
std::unordered_map<HWND, std::unique_ptr<TEdit>>& Edits() {
    static std::unordered_map<HWND, std::unique_ptr<TEdit>> m;
    return m;
}

// Returns nullptr before WM_NCCREATE has stored the state and after WM_NCDESTROY has erased it.
TEdit* Get(HWND h) {
    auto it = Edits().find(h);
    return it == Edits().end() ? nullptr : it->second.get();
}

// Borrows the window's DC with the edit's font selected, or DEFAULT_GUI_FONT when none was set.
// This is the same choice Paint makes, so measured widths match drawn text. The destructor
// restores the old object before releasing the DC.
struct TMeasureDC {
    HWND Wnd;
    HDC DC;
    HGDIOBJ Old;
    explicit TMeasureDC(const TEdit& e) : Wnd(e.Wnd) {
        DC = GetDC(Wnd);
        Old = SelectObject(DC, e.Font ? HGDIOBJ(e.Font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~TMeasureDC() {
        SelectObject(DC, Old);
        ReleaseDC(Wnd, DC);
    }
    int Width(const Char* s, int n) const {
        // Zero or negative lengths measure 0 without calling GDI.
        if (n <= 0) return 0;
        SIZE sz{};
        GetTextExtentPoint32(DC, s, n, &sz);
        return sz.cx;
    }
};

// Masks only single-line edits that have ES_PASSWORD and a nonzero Pwd. The masked string has the
// same length as Text, so Lines offsets index both; "abc" with '*' gives "***".
String Shown(const TEdit& e) {
    if (!(e.Style() & ES_PASSWORD) || !e.Pwd || e.Multi()) return e.Text;
    return String(e.Text.size(), e.Pwd);
}

// The client area minus the margins, with single-line text one pixel lower. Right is clamped to
// Left so the width is never negative; a 100-wide client with margins 1 and 1 gives 1..99, width
// 98.
RECT FormatRect(const TEdit& e) {
    RECT r;
    GetClientRect(e.Wnd, &r);
    r.Left += e.LMargin;
    r.Right -= e.RMargin;
    r.Top += e.Multi() ? 0 : 1;
    if (r.Right < r.Left) r.Right = r.Left;
    return r;
}

// Only a multi-line edit with neither ES_AUTOHSCROLL nor a horizontal bar asked for wraps.
bool Wraps(const TEdit& e) {
    DWORD s = e.Style();
    return (s & ES_MULTILINE) && !(s & ES_AUTOHSCROLL) && !e.WantH;
}

// Rebuilds Lines and LineHeight from Text, the font and the format width. It runs after every
// change to any of these and before anything reads Lines.
void Layout(TEdit& e) {
    e.Lines.clear();
    {
        TMeasureDC dc(e);
        TEXTMETRIC tm{};
        GetTextMetrics(dc.DC, &tm);
        // Clamped to at least 1 so later divisions by LineHeight never divide by zero.
        e.LineHeight = std::max<int>(1, tm.tmHeight);
        const String& t = e.Text;
        int n = int(t.size());
        if (!e.Multi()) {
            // A single-line edit is one line spanning all of Text.
            e.Lines.push_back({0, n});
            return;
        }
        RECT fr = FormatRect(e);
        int width = fr.Right - fr.Left;
        bool wrap = Wraps(e);
        int start = 0;
        // Each pass handles one paragraph ending at \r, \n or the end of the text.
        while (true) {
            int end = start;
            while (end < n && t[end] != u'\r' && t[end] != u'\n') ++end;
            // Break the paragraph [start, end) at word boundaries to fit the width.
            int s = start;
            // A width of 0 or less (margins filling the client) turns wrapping off for this pass
            // rather than breaking at every character.
            if (wrap && width > 0) {
                while (dc.Width(t.data() + s, end - s) > width) {
                    // Binary search for the longest prefix from s that fits. fit starts at s+1, so
                    // each line takes at least one character even when that character alone is
                    // wider than the area, and the outer loop always advances. At 10 px per
                    // character and width 50, fit ends at s+5.
                    int fit = s + 1;
                    int lo = s + 1, hi = end;
                    while (lo <= hi) {
                        int mid = (lo + hi) / 2;
                        if (dc.Width(t.data() + s, mid - s) <= width) {
                            fit = mid;
                            lo = mid + 1;
                        } else {
                            hi = mid - 1;
                        }
                    }
                    int brk = fit;
                    // Backs up to just after the last space or tab before fit, leaving the blank
                    // at the end of the earlier line. With no blank, the word is broken at fit.
                    for (int k = fit; k > s; --k)
                        if (t[k - 1] == u' ' || t[k - 1] == u'\t') {
                            brk = k;
                            break;
                        }
                    e.Lines.push_back({s, brk - s});
                    s = brk;
                }
            }
            // Pushed even when empty, so an empty text or an empty paragraph still gets a line.
            e.Lines.push_back({s, end - s});
            // A trailing break leaves start at n, so the next pass pushes an empty last line;
            // "a\r\n" gives {0,1} and {3,0}.
            if (end >= n) break;
            // \r\n is consumed as one break; a lone \r or \n counts as one.
            if (t[end] == u'\r' && end + 1 < n && t[end + 1] == u'\n') end += 2;
            else ++end;
            start = end;
        }
    }
}

int LineOf(const TEdit& e, int ch) {
    for (int i = int(e.Lines.size()) - 1; i >= 0; --i)
        if (ch >= e.Lines[i].Start) return i;
    return 0;
}

// Left x of a line in client coordinates. Right or centre alignment applies only when the line is
// narrower than the area, and the horizontal scroll is subtracted last. With avail 100, w 40 and
// ES_CENTER, x is Left+30.
int LineX(const TEdit& e, int line, const TMeasureDC& dc, const String& shown) {
    RECT fr = FormatRect(e);
    const TLine& l = e.Lines[line];
    int w = dc.Width(shown.data() + l.Start, l.Len);
    int avail = fr.Right - fr.Left;
    DWORD s = e.Style();
    int x = fr.Left;
    if ((s & ES_RIGHT) && w < avail) x = fr.Right - w;
    else if ((s & ES_CENTER) && w < avail) x = fr.Left + (avail - w) / 2;
    return x - e.XOffset;
}

POINT PosOf(const TEdit& e, int ch) {
    TMeasureDC dc(e);
    String shown = Shown(e);
    int line = LineOf(e, ch);
    const TLine& l = e.Lines[line];
    // Clamping to the line's length places an offset that falls inside a line break at the end of
    // its line.
    int off = std::clamp(ch - l.Start, 0, l.Len);
    RECT fr = FormatRect(e);
    POINT p;
    p.X = LineX(e, line, dc, shown) + dc.Width(shown.data() + l.Start, off);
    // Measured from TopLine, so lines above or below the view give y outside the format rectangle.
    p.Y = fr.Top + (line - e.TopLine) * e.LineHeight;
    return p;
}

// Maps a point to the nearest character boundary; lineOut receives the line used.
int CharAt(const TEdit& e, int x, int y, int* lineOut = nullptr) {
    TMeasureDC dc(e);
    String shown = Shown(e);
    RECT fr = FormatRect(e);
    // A y above the format rectangle means the line before TopLine. The clamp keeps the result
    // within existing lines.
    int line = e.TopLine + (y >= fr.Top ? (y - fr.Top) / e.LineHeight : -1);
    line = std::clamp(line, 0, int(e.Lines.size()) - 1);
    if (lineOut) *lineOut = line;
    const TLine& l = e.Lines[line];
    int lx = LineX(e, line, dc, shown);
    int best = 0, prev = 0;
    // Returns the boundary before character i when x lies left of the midpoint between the widths
    // of prefixes i-1 and i. At 10 px per character with lx 0, x 14 gives Start+1 and x 16 gives
    // Start+2. Each step remeasures a prefix from the line start.
    for (int i = 1; i <= l.Len; ++i) {
        int w = dc.Width(shown.data() + l.Start, i);
        if (x - lx < (prev + w) / 2) return l.Start + best;
        best = i;
        prev = w;
    }
    return l.Start + l.Len;
}

// Sends WM_COMMAND with the control ID in the low word and the code in the high word. SendMessage
// runs the parent's handler before returning, and nothing is sent without a parent.
void Notify(const TEdit& e, WORD code) {
    HWND parent = GetParent(e.Wnd);
    if (!parent) return;
    WORD id = WORD(GetWindowLongPtr(e.Wnd, GWLP_ID));
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(e.Wnd));
}

// Counts whole lines only, with at least 1 so paging always moves.
int VisibleLines(const TEdit& e) {
    RECT fr = FormatRect(e);
    return std::max(1, int(fr.Bottom - fr.Top) / e.LineHeight);
}

// Single-line edits have no bars.
void UpdateScrollBars(TEdit& e) {
    if (!e.Multi()) return;
    // Rebuilt from WantV and WantH rather than the current style, so a bar asked for at creation
    // keeps being updated even after its style bit was cleared.
    DWORD s = (e.Style() & ~(WS_VSCROLL | WS_HSCROLL)) | (e.WantV ? WS_VSCROLL : 0) | (e.WantH ? WS_HSCROLL : 0);
    if (s & WS_VSCROLL) {
        // The vertical range covers line indexes, the page is the count of visible lines, and the
        // position is TopLine.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(e.Lines.size()) - 1,
                      UINT(VisibleLines(e)), e.TopLine, 0};
        // A multi-line edit keeps its bars, disabled while everything fits.
        si.fMask |= SIF_DISABLENOSCROLL;
        SetScrollInfo(e.Wnd, SB_VERT, &si, TRUE);
    }
    if (s & WS_HSCROLL) {
        TMeasureDC dc(e);
        String shown = Shown(e);
        int widest = 0;
        // The horizontal range runs up to the widest line in pixels, the page is the format width,
        // and the position is XOffset.
        for (auto& l : e.Lines) widest = std::max(widest, dc.Width(shown.data() + l.Start, l.Len));
        RECT fr = FormatRect(e);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, widest,
                      UINT(fr.Right - fr.Left), e.XOffset, 0};
        SetScrollInfo(e.Wnd, SB_HORZ, &si, TRUE);
    }
}

void PlaceCaret(TEdit& e) {
    // The caret exists only between WM_SETFOCUS and WM_KILLFOCUS, so it is moved only while
    // focused.
    if (!e.Focused) return;
    POINT p = PosOf(e, e.Caret);
    SetCaretPos(p.X, p.Y);
}

// Scrolls so the caret is visible, then updates the bars, repaints and moves the caret.
void ScrollCaret(TEdit& e) {
    RECT fr = FormatRect(e);
    int line = LineOf(e, e.Caret);
    if (e.Multi()) {
        int vis = VisibleLines(e);
        // Moves the view just far enough to bring the caret's line to the top or the bottom.
        if (line < e.TopLine) e.TopLine = line;
        else if (line >= e.TopLine + vis) e.TopLine = line - vis + 1;
    }
    if (!Wraps(e)) {
        TMeasureDC dc(e);
        String shown = Shown(e);
        const TLine& l = e.Lines[line];
        int x = dc.Width(shown.data() + l.Start, e.Caret - l.Start);
        int width = fr.Right - fr.Left;
        // Overshoots by a quarter of the width so typing does not scroll on every character. With
        // width 200, XOffset 0 and caret x 250, XOffset becomes 250-200+1+50 = 101.
        if (x < e.XOffset) e.XOffset = std::max(0, x - width / 4);
        else if (x > e.XOffset + width - 1) e.XOffset = x - width + 1 + width / 4;
        if (!e.Multi()) {
            int total = dc.Width(shown.data(), int(shown.size()));
            // A single-line edit pulls back so no blank space is left after the end of the text,
            // never below 0.
            if (total - e.XOffset < width) e.XOffset = std::max(0, total - width + 1);
        }
    } else {
        // Wrapped text never scrolls sideways.
        e.XOffset = 0;
    }
    UpdateScrollBars(e);
    InvalidateRect(e.Wnd, nullptr, TRUE);
    PlaceCaret(e);
}

// Clamps both ends into the text but neither scrolls nor clears WantX; callers that need the caret
// visible call ScrollCaret.
void SetSel(TEdit& e, int anchor, int caret) {
    int n = int(e.Text.size());
    e.Anchor = std::clamp(anchor, 0, n);
    e.Caret = std::clamp(caret, 0, n);
    InvalidateRect(e.Wnd, nullptr, TRUE);
    PlaceCaret(e);
}

// The upper half of the OEM code page (437): what survives the trip to OEM and back.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0};

// ES_OEMCONVERT: text the OEM code page can hold comes back unchanged; anything else comes back
// as the code page's default character, one per character. A surrogate pair is one character:
// its low half (also when it is typed on its own after the high half) adds nothing.
String OemRoundTrip(const String& s) {
    String r;
    r.reserve(s.size());
    for (Char c : s) {
        // Characters below 0x80 and characters listed in the table are kept as they are.
        if (c < 0x80 || std::find(std::begin(kOemHigh), std::end(kOemHigh), char16_t(c)) != std::end(kOemHigh)) {
            r += c;
            continue;
        }
        // A low surrogate adds nothing, so a surrogate pair yields a single '?' from its high
        // half.
        if (c >= 0xDC00 && c < 0xE000) continue;
        r += u'?';
    }
    return r;
}

// The text would outgrow the edit's buffer: the parent hears EN_ERRSPACE and nothing changes.
bool CanHold(const TEdit& e, std::size_t newSize) {
    // wm::EditBufferLimit is a mutable global, so the ceiling applied here can be lowered.
    if (newSize > wm::EditBufferLimit) return false;
    try {
        // A reservation of the final size that throws means the text could not be held. The probe
        // is freed on leaving the block.
        String probe;
        probe.reserve(newSize);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    (void)e;
    return true;
}

// Replaces the selection by s; the user's input is limited and converted, and can be undone.
bool ReplaceSel(TEdit& e, String s, bool undoable, bool limited) {
    DWORD st = e.Style();
    // Conversions run in order: OEM round trip, then upper case, then lower case.
    if (st & ES_OEMCONVERT) s = OemRoundTrip(s);
    if (st & ES_UPPERCASE)
        for (auto& c : s) c = Char(std::towupper(wint_t(c)));
    if (st & ES_LOWERCASE)
        for (auto& c : s) c = Char(std::towlower(wint_t(c)));
    // A single-line edit keeps only what precedes the first break; "ab\r\ncd" becomes "ab".
    if (!e.Multi()) {
        auto p = s.find_first_of(u"\r\n");
        if (p != String::npos) s.resize(p);
    }
    int a = e.SelMin(), b = e.SelMax();
    bool maxed = false;
    if (limited) {
        // Room is the limit minus the text that survives the replacement. With Limit 10, text 8
        // and 2 characters selected, room is 4, so a 6-character insert is cut to 4 and EN_MAXTEXT
        // follows.
        long room = long(e.Limit) - long(e.Text.size() - (b - a));
        if (room < long(s.size())) {
            s.resize(std::size_t(std::max(0L, room)));
            maxed = true;
        }
    }
    // Nothing to insert and nothing selected leaves text, undo and selection alone. A cut to
    // nothing still reports EN_MAXTEXT.
    if (s.empty() && a == b) {
        if (maxed) Notify(e, EN_MAXTEXT);
        return false;
    }
    // Checks the final size, after the limit cut.
    if (!CanHold(e, e.Text.size() - std::size_t(b - a) + s.size())) {
        Notify(e, EN_ERRSPACE);
        return false;
    }
    // The snapshot is taken before the text changes, so Undo restores the exact text and
    // selection.
    if (undoable) {
        e.UndoText = e.Text;
        e.UndoAnchor = e.Anchor;
        e.UndoCaret = e.Caret;
        e.CanUndo = true;
    }
    e.Text.replace(std::size_t(a), std::size_t(b - a), s);
    // The selection collapses to just after the inserted text.
    e.Anchor = e.Caret = a + int(s.size());
    e.Modified = true;
    e.WantX = -1;
    // Lines are rebuilt before EN_UPDATE so the parent sees the new layout. EN_UPDATE precedes the
    // scroll and repaint, and EN_CHANGE comes after them.
    Layout(e);
    Notify(e, EN_UPDATE);
    ScrollCaret(e);
    Notify(e, EN_CHANGE);
    if (maxed) Notify(e, EN_MAXTEXT);
    return true;
}

bool ReadOnly(const TEdit& e) { return (e.Style() & ES_READONLY) != 0; }

void Copy(TEdit& e) {
    // An empty selection or a password edit puts nothing on the clipboard.
    if (e.SelMin() == e.SelMax() || (e.Style() & ES_PASSWORD)) return;
    String s = e.Text.substr(std::size_t(e.SelMin()), std::size_t(e.SelMax() - e.SelMin()));
    if (!OpenClipboard(e.Wnd)) return;
    EmptyClipboard();
    // One extra character for the terminator. After SetClipboardData the clipboard owns the
    // handle.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(Char));
    if (g) {
        auto* p = static_cast<Char*>(GlobalLock(g));
        std::copy(s.begin(), s.end(), p);
        p[s.size()] = 0;
        GlobalUnlock(g);
        SetClipboardData(CF_UNICODETEXT, g);
    }
    CloseClipboard();
}

void Paste(TEdit& e) {
    // Read-only edits ignore paste.
    if (ReadOnly(e) || !OpenClipboard(e.Wnd)) return;
    String s;
    if (HANDLE g = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const Char*>(GlobalLock(g))) {
            s = p;
            GlobalUnlock(g);
        }
    }
    // The clipboard is closed before the edit changes, so the notifications ReplaceSel sends run
    // with it closed.
    CloseClipboard();
    // Under ES_NUMBER, a single non-digit anywhere beeps and rejects the whole paste.
    if (e.Style() & ES_NUMBER) {
        for (Char c : s)
            if (c < u'0' || c > u'9') {
                MessageBeep(0);
                return;
            }
    }
    // Goes through the limit, the conversions and undo like typed input.
    if (!s.empty()) ReplaceSel(e, s, true, true);
}

void Undo(TEdit& e) {
    if (!e.CanUndo) return;
    // Swaps text and selection with the snapshot rather than discarding it, so calling Undo again
    // redoes. CanUndo stays set.
    std::swap(e.Text, e.UndoText);
    int a = e.Anchor, c = e.Caret;
    // The saved selection is clamped to the restored text's length.
    e.Anchor = std::min<int>(e.UndoAnchor, int(e.Text.size()));
    e.Caret = std::min<int>(e.UndoCaret, int(e.Text.size()));
    e.UndoAnchor = a;
    e.UndoCaret = c;
    e.Modified = true;
    Layout(e);
    Notify(e, EN_UPDATE);
    ScrollCaret(e);
    Notify(e, EN_CHANGE);
}

// Everything but space, tab, CR and LF is a word character, punctuation included.
bool IsWordChar(Char c) { return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n'; }

// Skips blanks leftward, then the word before them. In "ab  cd" from 6 it gives 4, and from 4 it
// gives 0.
int WordLeft(const TEdit& e, int i) {
    while (i > 0 && !IsWordChar(e.Text[i - 1])) --i;
    while (i > 0 && IsWordChar(e.Text[i - 1])) --i;
    return i;
}
// Skips the rest of the current word, then the blanks after it, landing on the next word's start.
int WordRight(const TEdit& e, int i) {
    int n = int(e.Text.size());
    while (i < n && IsWordChar(e.Text[i])) ++i;
    while (i < n && !IsWordChar(e.Text[i])) ++i;
    return i;
}

// The next caret position across a line break, which counts as one step.
int StepRight(const TEdit& e, int i) {
    int n = int(e.Text.size());
    if (i >= n) return n;
    if (e.Text[i] == u'\r' && i + 1 < n && e.Text[i + 1] == u'\n') return i + 2;
    return i + 1;
}
int StepLeft(const TEdit& e, int i) {
    if (i <= 0) return 0;
    if (e.Text[i - 1] == u'\n' && i >= 2 && e.Text[i - 2] == u'\r') return i - 2;
    return i - 1;
}

// Extending keeps the anchor; otherwise the selection collapses to the new position.
void MoveCaret(TEdit& e, int to, bool extend) {
    if (extend) SetSel(e, e.Anchor, to);
    else SetSel(e, to, to);
    ScrollCaret(e);
}

void KeyDown(TEdit& e, WPARAM vk) {
    // A negative GetKeyState means the key is down.
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int line = LineOf(e, e.Caret);
    switch (vk) {
    case VK_LEFT: {
        e.WantX = -1;
        // Without Shift, Left on a selection collapses it to its start instead of moving.
        int to = ctrl ? WordLeft(e, e.Caret) : (!shift && e.Anchor != e.Caret ? e.SelMin() : StepLeft(e, e.Caret));
        MoveCaret(e, to, shift);
        break;
    }
    case VK_RIGHT: {
        e.WantX = -1;
        int to = ctrl ? WordRight(e, e.Caret) : (!shift && e.Anchor != e.Caret ? e.SelMax() : StepRight(e, e.Caret));
        MoveCaret(e, to, shift);
        break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        // In a single-line edit Up and Down act as Left and Right.
        if (!e.Multi()) {
            if (vk == VK_UP) MoveCaret(e, StepLeft(e, e.Caret), shift);
            else if (vk == VK_DOWN) MoveCaret(e, StepRight(e, e.Caret), shift);
            break;
        }
        POINT p = PosOf(e, e.Caret);
        // The first vertical move records the caret's x. Later moves keep aiming at it, so passing
        // a short line does not drag the caret left.
        if (e.WantX < 0) e.WantX = p.X;
        // Paging keeps one line of overlap, and always moves at least one line.
        int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines(e) - 1);
        int target = (vk == VK_UP || vk == VK_PRIOR) ? line - step : line + step;
        target = std::clamp(target, 0, int(e.Lines.size()) - 1);
        if (vk == VK_PRIOR || vk == VK_NEXT) {
            // Page keys scroll the view by the same number of lines, clamped so the last page
            // stays full.
            e.TopLine = std::clamp(e.TopLine + (target - line), 0, std::max(0, int(e.Lines.size()) - VisibleLines(e)));
        }
        int wx = e.WantX;
        RECT fr = FormatRect(e);
        // CharAt finds lines from y relative to TopLine and treats anything above the view as the
        // line just above it.
        int to = CharAt(e, wx, fr.Top + (target - e.TopLine) * e.LineHeight);
        // A target outside the view is found by making it the top line for a moment and asking at
        // the top row.
        if (target < e.TopLine || target >= e.TopLine + VisibleLines(e)) {
            int saveTop = e.TopLine;
            e.TopLine = target;
            to = CharAt(e, wx, fr.Top);
            e.TopLine = saveTop;
        }
        MoveCaret(e, to, shift);
        // Restored after the move so the next vertical key aims at the same column.
        e.WantX = wx;
        break;
    }
    case VK_HOME:
        e.WantX = -1;
        // Home goes to the start of the display line, or of the text with Ctrl or in a single-line
        // edit.
        MoveCaret(e, ctrl || !e.Multi() ? 0 : e.Lines[line].Start, shift);
        break;
    case VK_END:
        e.WantX = -1;
        MoveCaret(e, ctrl || !e.Multi() ? int(e.Text.size()) : e.Lines[line].Start + e.Lines[line].Len, shift);
        break;
    case VK_DELETE:
        if (ReadOnly(e)) break;
        // Shift+Delete copies and then removes the selection.
        if (shift) { // cut
            Copy(e);
            ReplaceSel(e, u"", true, false);
        } else {
            // With no selection, the anchor is pushed forward one step, or one word with Ctrl, so
            // the delete removes that span.
            if (e.Anchor == e.Caret) {
                int to = ctrl ? WordRight(e, e.Caret) : StepRight(e, e.Caret);
                e.Anchor = to;
            }
            ReplaceSel(e, u"", true, false);
        }
        break;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes.
        if (ctrl) Copy(e);
        else if (shift) Paste(e);
        break;
    default:
        // Virtual-key codes of letters equal their capital characters.
        if (ctrl && !shift) {
            switch (vk) {
            case 'A': SetSel(e, 0, int(e.Text.size())); break;
            case 'C': Copy(e); break;
            case 'X':
                if (!ReadOnly(e) && !(e.Style() & ES_PASSWORD)) {
                    Copy(e);
                    ReplaceSel(e, u"", true, false);
                }
                break;
            case 'V': Paste(e); break;
            case 'Z': Undo(e); break;
            }
        }
        break;
    }
}

void Char_(TEdit& e, Char c) {
    // Ctrl+letter also produces a control character in WM_CHAR (Ctrl+A gives 1), so these are
    // dropped here.
    if (GetKeyState(VK_CONTROL) < 0 && c < 32) return; // the shortcuts act on WM_KEYDOWN
    // Backspace extends the selection one step back and deletes it; in a read-only edit it does
    // nothing, without a beep.
    if (c == 8) {
        if (ReadOnly(e)) return;
        if (e.Anchor == e.Caret) e.Anchor = StepLeft(e, e.Caret);
        ReplaceSel(e, u"", true, false);
        return;
    }
    if (c == u'\r' || c == u'\n') {
        if (!e.Multi()) return;
        // Enter is stored as \r\n in a multi-line edit; a single-line edit ignores Enter and Tab.
        c = u'\r';
    } else if (c == u'\t') {
        if (!e.Multi()) return;
    } else if (c < 32) {
        return;
    }
    if (ReadOnly(e)) {
        MessageBeep(0);
        return;
    }
    if ((e.Style() & ES_NUMBER) && (c < u'0' || c > u'9')) {
        MessageBeep(0);
        return;
    }
    // Typed characters pass through the limit and conversions and can be undone.
    ReplaceSel(e, c == u'\r' ? String(u"\r\n") : String(1, c), true, true);
}

// The edit's own context menu: the usual commands, each enabled when it would act. Commands go
// back through the window's procedure, so a subclassing control sees them as messages.
void ContextMenu(TEdit& e, LPARAM pos) {
    HWND h = e.Wnd;
    // Focus comes first so the selection shows while the menu is open.
    if (GetFocus() != h) SetFocus(h);
    POINT p{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    // Keyboard-invoked menus arrive with -1,-1 and open at the middle of the client area.
    if (p.X == -1 && p.Y == -1) { // from the keyboard: the middle of the edit
        RECT cr;
        GetClientRect(h, &cr);
        p = POINT{cr.Right / 2, cr.Bottom / 2};
        ClientToScreen(h, &p);
    }
    bool ro = ReadOnly(e), pwd = (e.Style() & ES_PASSWORD) != 0;
    bool sel = e.SelMin() != e.SelMax();
    bool all = e.SelMin() == 0 && e.SelMax() == int(e.Text.size());
    bool clip = IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
    HMENU m = CreatePopupMenu();
    // Items are grayed rather than left out when they would not act.
    auto add = [m](UINT id, const Char* text, bool on) { AppendMenu(m, MF_STRING | (on ? 0 : MF_GRAYED), id, text); };
    add(WM_UNDO, u"&Undo", e.CanUndo && !ro);
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    add(WM_CUT, u"Cu&t", sel && !ro && !pwd);
    add(WM_COPY, u"&Copy", sel && !pwd);
    add(WM_PASTE, u"&Paste", clip && !ro);
    add(WM_CLEAR, u"&Delete", sel && !ro);
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    add(EM_SETSEL, u"Select &All", !e.Text.empty() && !all);
    // TPM_RETURNCMD returns the chosen ID instead of posting WM_COMMAND. TPM_NONOTIFY suppresses
    // menu notifications.
    UINT cmd = UINT(TrackPopupMenu(m, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, p.X, p.Y, 0, h,
                                   nullptr));
    DestroyMenu(m);
    // The window may have been destroyed while the menu loop ran.
    if (!cmd || !IsWindow(h)) return;
    // 0 and -1 make EM_SETSEL select the whole text, because an end below 0 means the text's end.
    if (cmd == EM_SETSEL) SendMessage(h, EM_SETSEL, 0, -1);
    else SendMessage(h, cmd, 0, 0);
}

// A DC in wParam (a subclassing control painting through us) is used as given.
void Paint(TEdit& e, HDC given) {
    PAINTSTRUCT ps;
    HDC dc = given ? given : BeginPaint(e.Wnd, &ps);
    DWORD st = e.Style();
    bool enabled = IsWindowEnabled(e.Wnd) != 0;
    HWND parent = GetParent(e.Wnd);
    HBRUSH br = nullptr;
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // Read-only or disabled edits use button-face colours and ask the parent with
    // WM_CTLCOLORSTATIC; others use window colours and WM_CTLCOLOREDIT.
    SetBkColor(dc, GetSysColor((st & ES_READONLY) || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
    if (parent)
        br = reinterpret_cast<HBRUSH>(SendMessage(
            parent, (st & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(e.Wnd)));
    // A parent that returns no brush gets the matching system brush.
    if (!br) br = GetSysColorBrush((st & ES_READONLY) || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
    RECT cr;
    GetClientRect(e.Wnd, &cr);
    FillRect(dc, &cr, br);
    HGDIOBJ old = SelectObject(dc, e.Font ? HGDIOBJ(e.Font) : GetStockObject(DEFAULT_GUI_FONT));
    // The background is already filled, so glyphs are drawn without their own boxes.
    SetBkMode(dc, TRANSPARENT);
    String shown = Shown(e);
    RECT fr = FormatRect(e);
    // Read after the parent may have changed it, so the colour can be restored after each selected
    // run.
    COLORREF text = GetTextColor(dc);
    bool showSel = e.Focused || (st & ES_NOHIDESEL);
    int a = e.SelMin(), b = e.SelMax();
    int saved = SaveDC(dc);
    // Clips horizontally to the margins; SaveDC and RestoreDC undo the clip for a caller's DC.
    IntersectClipRect(dc, fr.Left, cr.Top, fr.Right, cr.Bottom);
    {
        TMeasureDC m(e);
        // One extra line covers a partly visible line at the bottom.
        int vis = VisibleLines(e) + 1;
        for (int i = e.TopLine; i < int(e.Lines.size()) && i < e.TopLine + vis; ++i) {
            const TLine& l = e.Lines[i];
            int x = LineX(e, i, m, shown);
            int y = fr.Top + (i - e.TopLine) * e.LineHeight;
            const Char* p = shown.data() + l.Start;
            ExtTextOut(dc, x, y, 0, nullptr, p, UINT(l.Len), nullptr);
            // The selection is clamped into this line. Selection 3..8 on a line at Start 5 with
            // Len 10 gives 0..3.
            int s0 = std::clamp(a - l.Start, 0, l.Len), s1 = std::clamp(b - l.Start, 0, l.Len);
            if (showSel && s1 > s0) {
                int x0 = x + m.Width(p, s0), x1 = x + m.Width(p, s1);
                RECT sr{x0, y, x1, y + e.LineHeight};
                FillRect(dc, &sr, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                // The selected run is drawn again in highlight colours over the highlight box.
                ExtTextOut(dc, x0, y, 0, nullptr, p + s0, UINT(s1 - s0), nullptr);
                SetTextColor(dc, text);
            }
        }
    }
    RestoreDC(dc, saved);
    SelectObject(dc, old);
    if (!given) EndPaint(e.Wnd, &ps);
}

// A null string gives empty text. Selection, scroll, undo and the modified flag are reset; the
// limit, conversions and notifications are not applied here.
bool SetText(TEdit& e, const Char* s) {
    String t = s ? String(s) : String();
    if (!CanHold(e, t.size())) {
        Notify(e, EN_ERRSPACE);
        return false;
    }
    e.Text = std::move(t);
    e.Anchor = e.Caret = 0;
    e.TopLine = 0;
    e.XOffset = 0;
    e.CanUndo = false;
    e.Modified = false;
    Layout(e);
    UpdateScrollBars(e);
    InvalidateRect(e.Wnd, nullptr, TRUE);
    PlaceCaret(e);
    return true;
}

LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    TEdit* e = Get(h);
    // The state is created here; until then Get finds nothing and e is null.
    if (m == WM_NCCREATE) {
        auto p = std::make_unique<TEdit>();
        p->Wnd = h;
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        // The default mask character is set only for edits created with ES_PASSWORD.
        if (cs->style & ES_PASSWORD) p->Pwd = u'*';
        p->WantV = (cs->style & WS_VSCROLL) != 0;
        p->WantH = (cs->style & WS_HSCROLL) != 0;
        if (cs->style & ES_MULTILINE) p->Limit = 0x7FFFFFFE;
        // A name that is an integer resource is not text, so the edit starts empty.
        p->Text = cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? String(cs->lpszName) : String();
        Edits()[h] = std::move(p);
        return DefWindowProc(h, m, w, l);
    }
    if (!e) return DefWindowProc(h, m, w, l);
    switch (m) {
    case WM_CREATE:
        // Layout and bars are computed again once creation has given the window its size.
        Layout(*e);
        UpdateScrollBars(*e);
        return 0;
    case WM_NCDESTROY: {
        // Default handling runs first; the state is freed last.
        LRESULT r = DefWindowProc(h, m, w, l);
        Edits().erase(h);
        return r;
    }
    case WM_SIZE:
        Layout(*e);
        ScrollCaret(*e);
        return 0;
    case WM_PAINT: Paint(*e, reinterpret_cast<HDC>(w)); return 0;
    // Paint fills the whole client area itself, so the background is not erased separately.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
        // The font handle is only borrowed; the edit never deletes it.
        e->Font = reinterpret_cast<HFONT>(w);
        Layout(*e);
        if (e->Focused) {
            // The caret is recreated at the new line height.
            DestroyCaret();
            CreateCaret(h, nullptr, 1, e->LineHeight);
            ShowCaret(h);
        }
        ScrollCaret(*e);
        // The low word of lParam asks for an immediate redraw.
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return LRESULT(e->Font);
    case WM_SETTEXT:
        if (!SetText(*e, reinterpret_cast<const Char*>(l))) return FALSE;
        Notify(*e, EN_UPDATE);
        Notify(*e, EN_CHANGE);
        return TRUE;
    case WM_GETTEXT: {
        // Copies at most wParam-1 characters plus a terminator and returns the count. A
        // 4-character buffer with text "hello" receives "hel" and returns 3.
        if (w == 0 || !l) return 0;
        auto* buf = reinterpret_cast<Char*>(l);
        int n = std::min<int>(int(e->Text.size()), int(w) - 1);
        std::copy_n(e->Text.data(), n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(e->Text.size());
    case WM_GETDLGCODE: {
        LRESULT r = 0x0080 | 0x0008 | 0x0001; // chars, EM_SETSEL on focus, arrows
        if (e->Multi()) r |= 0x0004;             // Enter and Escape too
        return r;
    }
    case WM_SETFOCUS:
        e->Focused = true;
        // The caret is 1 pixel wide and one line tall.
        CreateCaret(h, nullptr, 1, e->LineHeight);
        PlaceCaret(*e);
        ShowCaret(h);
        InvalidateRect(h, nullptr, TRUE);
        Notify(*e, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->Focused = false;
        DestroyCaret();
        InvalidateRect(h, nullptr, TRUE);
        Notify(*e, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_KEYDOWN:
        // The Apps key or Shift+F10 opens the context menu with the keyboard position -1,-1.
        if (w == VK_APPS || (w == VK_F10 && GetKeyState(VK_SHIFT) < 0)) {
            SendMessage(h, WM_CONTEXTMENU, WPARAM(h), LPARAM(-1));
            return 0;
        }
        KeyDown(*e, w);
        return 0;
    case WM_SYSKEYDOWN:
        // F10 arrives as a system key, so Shift+F10 is caught here as well.
        if (w == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
            SendMessage(h, WM_CONTEXTMENU, WPARAM(h), LPARAM(-1));
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    case WM_CONTEXTMENU: ContextMenu(*e, l); return 0;
    case WM_CHAR: Char_(*e, Char(w)); return 0;
    case WM_LBUTTONDOWN: {
        // A click focuses the edit; Shift extends from the existing anchor.
        if (GetFocus() != h) SetFocus(h);
        int c = CharAt(*e, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        e->WantX = -1;
        if (w & MK_SHIFT) SetSel(*e, e->Anchor, c);
        else SetSel(*e, c, c);
        e->Tracking = true;
        // Capture keeps drag selection working when the mouse leaves the window.
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        // Dragging follows the mouse only while capture is held, and scrolls as the caret passes
        // an edge.
        if (e->Tracking && GetCapture() == h) {
            int c = CharAt(*e, GET_X_LPARAM(l), GET_Y_LPARAM(l));
            if (c != e->Caret) {
                SetSel(*e, e->Anchor, c);
                ScrollCaret(*e);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->Tracking) {
            e->Tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    // Losing capture to another window ends the drag.
    case WM_CAPTURECHANGED: e->Tracking = false; return 0;
    case WM_LBUTTONDBLCLK: {
        // Selects the run of word characters around the click; a click between blanks selects
        // nothing.
        int c = CharAt(*e, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        int a = c, b = c, n = int(e->Text.size());
        while (a > 0 && IsWordChar(e->Text[a - 1])) --a;
        while (b < n && IsWordChar(e->Text[b])) ++b;
        SetSel(*e, a, b);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (e->Multi()) {
            // Three lines per notch of 120, with a positive delta scrolling up. A delta of 240
            // moves -6 lines; the integer division makes smaller deltas scroll nothing.
            int lines = -GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3;
            e->TopLine = std::clamp(e->TopLine + lines, 0, std::max(0, int(e->Lines.size()) - VisibleLines(*e)));
            UpdateScrollBars(*e);
            InvalidateRect(h, nullptr, TRUE);
            PlaceCaret(*e);
        }
        return 0;
    case WM_VSCROLL:
    case EM_SCROLL: {
        if (!e->Multi()) return 0;
        // last is the top line at which the final page is full.
        int top = e->TopLine, vis = VisibleLines(*e), last = std::max(0, int(e->Lines.size()) - vis);
        switch (LOWORD(w)) {
        case SB_LINEUP: top--; break;
        case SB_LINEDOWN: top++; break;
        case SB_PAGEUP: top -= vis; break;
        case SB_PAGEDOWN: top += vis; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = last; break;
        case SB_THUMBTRACK:
        // The thumb position comes from the 16-bit high word.
        case SB_THUMBPOSITION: top = HIWORD(w); break;
        }
        top = std::clamp(top, 0, last);
        int moved = top - e->TopLine;
        e->TopLine = top;
        UpdateScrollBars(*e);
        InvalidateRect(h, nullptr, TRUE);
        PlaceCaret(*e);
        if (moved) Notify(*e, EN_VSCROLL);
        // EM_SCROLL reports the lines moved in the low word and TRUE in the high word.
        return m == EM_SCROLL ? MAKELRESULT(WORD(moved), 1) : 0;
    }
    case WM_HSCROLL: {
        RECT fr = FormatRect(*e);
        int page = fr.Right - fr.Left;
        switch (LOWORD(w)) {
        // A line step is 8 pixels. The offset is clamped only at 0.
        case SB_LINELEFT: e->XOffset -= 8; break;
        case SB_LINERIGHT: e->XOffset += 8; break;
        case SB_PAGELEFT: e->XOffset -= page; break;
        case SB_PAGERIGHT: e->XOffset += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: e->XOffset = HIWORD(w); break;
        case SB_LEFT: e->XOffset = 0; break;
        }
        e->XOffset = std::max(0, e->XOffset);
        UpdateScrollBars(*e);
        InvalidateRect(h, nullptr, TRUE);
        PlaceCaret(*e);
        return 0;
    }
    case WM_CUT:
        if (!ReadOnly(*e) && !(e->Style() & ES_PASSWORD)) {
            Copy(*e);
            ReplaceSel(*e, u"", true, false);
        }
        return 0;
    case WM_COPY: Copy(*e); return 0;
    case WM_PASTE: Paste(*e); return 0;
    case WM_CLEAR:
        if (!ReadOnly(*e)) ReplaceSel(*e, u"", true, false);
        return 0;
    case WM_UNDO:
    // Returns CanUndo, which a successful undo leaves set.
    case EM_UNDO: Undo(*e); return e->CanUndo;
    case EM_CANUNDO: return e->CanUndo;
    // Drops the snapshot text along with the flag.
    case EM_EMPTYUNDOBUFFER: e->CanUndo = false; e->UndoText.clear(); return 0;
    case EM_GETSEL: {
        int a = e->SelMin(), b = e->SelMax();
        if (w) *reinterpret_cast<DWORD*>(w) = DWORD(a);
        if (l) *reinterpret_cast<DWORD*>(l) = DWORD(b);
        // The packed result caps each end at 0xFFFF; the pointers in wParam and lParam receive the
        // full values.
        return MAKELRESULT(WORD(std::min(a, 0xFFFF)), WORD(std::min(b, 0xFFFF)));
    }
    case EM_SETSEL: {
        int a = int(w), b = int(l), n = int(e->Text.size());
        // A start of -1 removes the selection and keeps the caret.
        if (a == -1) {
            SetSel(*e, e->Caret, e->Caret);
        } else {
            // An end below 0 or past the text means the end. The start becomes the anchor, so a
            // start beyond the end selects backwards.
            if (b < 0 || b > n) b = n;
            if (a > n) a = n;
            SetSel(*e, a, b);
        }
        ScrollCaret(*e);
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* s = reinterpret_cast<const Char*>(l);
        // A nonzero wParam makes the replacement undoable; the limit always applies.
        ReplaceSel(*e, s ? String(s) : String(), w != 0, true);
        return 0;
    }
    case EM_SETLIMITTEXT:
        // 0 means the largest limit.
        e->Limit = w == 0 ? 0x7FFFFFFE : int(std::min<WPARAM>(w, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT: return e->Limit;
    case EM_GETLINECOUNT: return LRESULT(e->Lines.size());
    case EM_LINEINDEX: {
        // -1 means the caret's line; out-of-range lines give -1.
        int line = int(w) == -1 ? LineOf(*e, e->Caret) : int(w);
        if (line < 0 || line >= int(e->Lines.size())) return -1;
        return e->Lines[line].Start;
    }
    case EM_LINELENGTH: {
        int ch = int(w);
        // With a selection, counts the unselected characters on the lines where it starts and
        // ends. Selecting 2..7 in the single line "hello world" gives 2 + 4 = 6.
        if (ch == -1) {
            if (e->Anchor == e->Caret) return e->Lines[LineOf(*e, e->Caret)].Len;
            int la = LineOf(*e, e->SelMin()), lb = LineOf(*e, e->SelMax());
            int before = e->SelMin() - e->Lines[la].Start;
            int after = e->Lines[lb].Start + e->Lines[lb].Len - e->SelMax();
            return std::max(0, before) + std::max(0, after);
        }
        // Any other offset gives the length of the line containing it, or 0 when out of range.
        if (ch < 0 || ch > int(e->Text.size())) return 0;
        return e->Lines[LineOf(*e, ch)].Len;
    }
    case EM_LINEFROMCHAR: {
        int ch = int(w) == -1 ? e->Caret : int(w);
        return LineOf(*e, std::clamp(ch, 0, int(e->Text.size())));
    }
    case EM_GETLINE: {
        // A single-line edit ignores wParam.
        int line = e->Multi() ? int(w) : 0;
        if (line < 0 || line >= int(e->Lines.size()) || !l) return 0;
        auto* buf = reinterpret_cast<Char*>(l);
        // The buffer's first WORD gives its capacity and is overwritten by the copy. A terminator
        // follows only if room is left: a capacity of 5 and a 10-character line return 5
        // unterminated characters.
        int room = *reinterpret_cast<WORD*>(buf);
        int n = std::min(room, e->Lines[line].Len);
        std::copy_n(e->Text.data() + e->Lines[line].Start, n, buf);
        if (n < room) buf[n] = 0;
        return n;
    }
    case EM_SCROLLCARET: ScrollCaret(*e); return TRUE;
    case EM_SETREADONLY: {
        DWORD st = e->Style();
        // Only the style bit changes; Paint reads it to choose colours.
        SetWindowLong(h, GWL_STYLE, LONG(w ? (st | ES_READONLY) : (st & ~ES_READONLY)));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        e->Pwd = Char(w);
        DWORD st = e->Style();
        // A multi-line edit keeps its style, and Shown never masks it anyway.
        if (!e->Multi()) SetWindowLong(h, GWL_STYLE, LONG(w ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD)));
        Layout(*e);
        ScrollCaret(*e);
        return 0;
    }
    case EM_GETPASSWORDCHAR: return e->Pwd;
    case EM_GETMODIFY: return e->Modified;
    case EM_SETMODIFY: e->Modified = w != 0; return 0;
    case EM_GETFIRSTVISIBLELINE:
        if (e->Multi()) return e->TopLine;
        // A single-line edit reports the character at the left edge of the format area instead.
        return CharAt(*e, FormatRect(*e).Left, 1);
    case EM_SETMARGINS: {
        int lm = LOWORD(l), rm = HIWORD(l);
        // EC_USEFONTINFO is replaced by a fixed 3-pixel margin.
        if (lm == int(EC_USEFONTINFO)) lm = 3;
        if (rm == int(EC_USEFONTINFO)) rm = 3;
        if (w & EC_LEFTMARGIN) e->LMargin = lm;
        if (w & EC_RIGHTMARGIN) e->RMargin = rm;
        Layout(*e);
        ScrollCaret(*e);
        return 0;
    }
    case EM_GETMARGINS: return MAKELRESULT(WORD(e->LMargin), WORD(e->RMargin));
    case EM_GETRECT: {
        if (l) *reinterpret_cast<RECT*>(l) = FormatRect(*e);
        return 0;
    }
    case EM_POSFROMCHAR: {
        int ch = int(w);
        if (ch < 0 || ch > int(e->Text.size())) return -1;
        POINT p = PosOf(*e, ch);
        // Each coordinate is packed as a signed 16-bit value.
        return MAKELRESULT(WORD(SHORT(p.X)), WORD(SHORT(p.Y)));
    }
    case EM_CHARFROMPOS: {
        int line = 0;
        int c = CharAt(*e, GET_X_LPARAM(l), GET_Y_LPARAM(l), &line);
        // The character offset and the line are packed as 16-bit values.
        return MAKELRESULT(WORD(c), WORD(line));
    }
    case EM_LINESCROLL: {
        if (!e->Multi()) return FALSE;
        int last = std::max(0, int(e->Lines.size()) - VisibleLines(*e));
        e->TopLine = std::clamp(e->TopLine + int(l), 0, last);
        // wParam scrolls horizontally in 8-pixel units and lParam vertically in lines.
        e->XOffset = std::max(0, e->XOffset + int(w) * 8);
        UpdateScrollBars(*e);
        InvalidateRect(h, nullptr, TRUE);
        PlaceCaret(*e);
        return TRUE;
    }
    }
    return DefWindowProc(h, m, w, l);
}

} // namespace

namespace wm {
// The ceiling that CanHold applies to any text size.
std::size_t EditBufferLimit = 0x7FFFFFFE;

// Registers the edit, list box and combo box classes in that order.
void RegisterStdCtrls2Classes() {
    RegisterEditClass();
    RegisterListBoxClasses();
    RegisterComboBoxClass();
}

void RegisterEditClass() {
    // No window extra bytes are asked for, because the state lives in the Edits map. CS_DBLCLKS is
    // what makes WM_LBUTTONDBLCLK arrive.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = &EditProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = u"EDIT";
    RegisterClassEx(&wc);
}
} // namespace wm
