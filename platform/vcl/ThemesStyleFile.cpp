// Style files: a line-oriented text of sections and "key = value" lines.
//
//   # a comment; blank lines are ignored
//   [style]      name = Carbon                  (required, first section)
//                mode = dark | light
//   [metrics]    captionheight, framewidth, scrollbarsize, radius (corners), gloss (percent of
//                gradient lift and drop on raised parts, 0 for flat), all integers
//   [palette]    face, text, accent (required); window, border, caption, captiontext,
//                selection, selectiontext, hint, menu (derived when absent)
//   [colors]     scPanel = <colour> ...   overrides of the style colours
//   [fonts]      sfButtonTextNormal = <colour> ...   overrides of the font colours
//   [syscolors]  clBtnFace = <colour> ...   overrides of the system-colour mapping
//   [recipe family.part.state]   fill, border, radius, highlight, glyph, text
//
// A colour is #RRGGBB, or a palette name optionally lightened or darkened by a percentage:
// "accent", "accent+20", "face-10". "none" is allowed where nothing may be drawn. A fill is a
// colour, "vertical <c1> <c2>", "horizontal <c1> <c2>" or "none"; a border is "<colour> [width]".
//
// Everything not stated is derived from the palette by the rules in BuildDefaults: raised parts
// use a vertical gradient of the base lifted and dropped by `gloss`; hot blends a quarter of the
// accent into the base, pressed nearly half and darker, disabled blends the face with the window
// colour; focus and hot borders take the accent; every text colour is then pushed towards black
// or white until it reaches a readable contrast with the fill it sits on.
#include "vcl/ThemesInternal.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Texts longer than this many bytes (256 KiB) are refused before any line is read.
constexpr std::size_t kMaxStyleText = 256 * 1024;

// Channel access for the 0x00BBGGRR layout: red is the lowest byte and blue the third, and the top
// byte is ignored.
int R_(TColor c) { return c & 0xFF; }
int G_(TColor c) { return (c >> 8) & 0xFF; }
int B_(TColor c) { return (c >> 16) & 0xFF; }
// Packs the channels back and clamps each to 0..255, so arithmetic that overshoots saturates
// instead of spilling into a neighbour: RGB_(300, -5, 10) gives red 255, green 0, blue 10.
TColor RGB_(int r, int g, int b) {
    auto cl = [](int v) { return std::clamp(v, 0, 255); };
    return TColor(cl(r) | (cl(g) << 8) | (cl(b) << 16));
}

// Relative luminance in 0..1. Each channel is linearised, with a short linear segment near black
// and a 2.4 power curve above it, then weighted with green heaviest. Mid grey 128 gives about
// 0.216, white 1 and black 0. The 0.35 and 0.4 thresholds used below are on this scale.
double Luminance(TColor c) {
    auto lin = [](int v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(R_(c)) + 0.7152 * lin(G_(c)) + 0.0722 * lin(B_(c));
}

[[noreturn]] void Fail(int Line, const String& What) {
    if (Line > 0)
        throw ECustomStyleException(u"Style file, line " + IntToStr(Line) + u": " + What);
    throw ECustomStyleException(u"Style file: " + What);
}

// Widens byte by byte for messages: each byte becomes the Char of the same value, so bytes above
// 0x7F are not decoded as UTF-8 here.
String W(const std::string& s) {
    String r;
    for (unsigned char ch : s) r += Char(ch);
    return r;
}

// Strips spaces, tabs and carriage returns at both ends. A line made only of those yields an empty
// string, which the caller skips.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Lower-cases ASCII letters only; every other byte passes unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Splits on runs of spaces and tabs, so "vertical  #000000<tab>#FFFFFF" gives three words. An
// empty or blank string gives none.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Accepts unsigned decimal digits only, so a sign, space or letter fails. More than six digits
// fail before the loop, which keeps v far from overflow. The range check then reports the parsed
// value: radius 40 against 0..16 fails with "the value 40 is outside 0..16".
int ParseInt(int Line, const std::string& s, int Lo, int Hi) {
    if (s.empty() || s.size() > 6) Fail(Line, u"'" + W(s) + u"' is not a number");
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') Fail(Line, u"'" + W(s) + u"' is not a number");
        v = v * 10 + (c - '0');
    }
    if (v < Lo || v > Hi)
        Fail(Line, u"the value " + IntToStr(v) + u" is outside " + IntToStr(Lo) + u".." + IntToStr(Hi));
    return v;
}

// The palette as parsing builds it: named colours plus the two metrics that shape derived recipes.
// Gloss 8 and Radius 3 hold unless [metrics] sets them, and Dark mirrors the style's mode.
struct TPalette {
    std::map<std::string, TColor> Colors;
    bool Dark = false;
    int Gloss = 8;
    int Radius = 3;
};

// The only keys [palette] accepts. Face, text and accent must be present; BuildDefaults derives
// the others when they are absent.
const char* const kPaletteNames[] = {"face", "text", "accent", "window", "border", "caption",
    "captiontext", "selection", "selectiontext", "hint", "menu"};

// Resolves one colour word. Palette names are looked up in P as it stands at the call. During the
// [palette] pass a name can therefore refer only to entries from earlier lines, while the override
// pass also sees derived names such as window.
TColor ParseColor(int Line, const std::string& s, const TPalette& P, bool AllowNone) {
    if (s == "none") {
        if (!AllowNone) Fail(Line, u"'none' is not allowed here");
        return clNone;
    }
    // Hex form: exactly seven characters, with digits read case-insensitively as red, green and
    // blue pairs. "#1A2B3C" gives red 26, green 43 and blue 60, stored as 0x3C2B1A.
    if (!s.empty() && s[0] == '#') {
        if (s.size() != 7) Fail(Line, u"'" + W(s) + u"' is not a colour (#RRGGBB)");
        int v[6];
        for (int i = 0; i < 6; ++i) {
            char c = char(std::tolower((unsigned char)s[i + 1]));
            if (c >= '0' && c <= '9') v[i] = c - '0';
            else if (c >= 'a' && c <= 'f') v[i] = c - 'a' + 10;
            else Fail(Line, u"'" + W(s) + u"' is not a colour (#RRGGBB)");
        }
        return RGB_(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
    }
    // Palette form: the name runs up to the first '+' or '-'. For "face-10" the name is "face",
    // and 10 darkens it by mixing in 10% black. A name with no sign returns the palette colour
    // unchanged. "accent+" fails because its empty percentage is not a number.
    std::size_t op = s.find_first_of("+-");
    std::string name = s.substr(0, op);
    auto it = P.Colors.find(name);
    if (it == P.Colors.end()) Fail(Line, u"'" + W(name) + u"' is not a colour or a palette colour");
    if (op == std::string::npos) return it->second;
    int pct = ParseInt(Line, s.substr(op + 1), 0, 100);
    return s[op] == '+' ? Lighten(it->second, pct) : Darken(it->second, pct);
}

// A text colour close to Preferred that reads on every one of the fills: the smallest step
// towards black or white that reaches MinRatio, else whichever end reads best.
TColor Readable(TColor Preferred, std::initializer_list<TColor> Fills, double MinRatio) {
    // Lowest contrast of c against the fills that are not clNone. It starts at 100, above any
    // reachable ratio (21 at most), so when no real fill is given any colour passes.
    auto worst = [&](TColor c) {
        double r = 100;
        for (TColor f : Fills)
            if (f != clNone) r = std::min(r, ContrastRatio(c, f));
        return r;
    };
    if (worst(Preferred) >= MinRatio) return Preferred;
    // Steps through 10%, 20% and so on. At each step black is tried before white, so 10% darker
    // wins over 10% lighter when both read. The first mix that reaches MinRatio against every fill
    // is returned.
    for (int pct = 10; pct <= 100; pct += 10)
        for (TColor target : {TColor(0), TColor(0xFFFFFF)}) {
            TColor c = MixColor(Preferred, target, pct);
            if (worst(c) >= MinRatio) return c;
        }
    // When no mix reaches MinRatio, returns pure black or pure white, whichever has the better
    // worst ratio; black wins a tie.
    return worst(0) >= worst(0xFFFFFF) ? TColor(0) : TColor(0xFFFFFF);
}

// A fill that the text can read on: mid-tone blends are pushed away from the text's lightness.
TColor Legible(TColor Fill, TColor Text) {
    // Light text (luminance above 0.4) darkens the fill and dark text lightens it, 8% per step for
    // at most 12 steps. The loop stops as soon as the ratio reaches 5.0; after 12 steps the fill
    // is returned whether or not it got there.
    bool lightText = Luminance(Text) > 0.4;
    for (int i = 0; i < 12 && ContrastRatio(Fill, Text) < 5.0; ++i)
        Fill = lightText ? Darken(Fill, 8) : Lighten(Fill, 8);
    return Fill;
}

// A raised part. With Gloss above 0 it is a vertical gradient from Base lightened by Gloss percent
// to Base darkened by Gloss percent, plus a brighter inner highlight; Gloss 8 gives 8% up, 8% down
// and a highlight 20% up. With Gloss 0 it is a solid Base with no highlight. Corners take the
// palette radius.
TRecipe Raised(TColor Base, TColor Border, const TPalette& P) {
    TRecipe r;
    if (P.Gloss > 0) {
        r.Fill = fkVertical;
        r.Fill1 = Lighten(Base, P.Gloss);
        r.Fill2 = Darken(Base, P.Gloss);
        r.Highlight = Lighten(Base, P.Gloss * 2 + 4);
    } else {
        r.Fill1 = Base;
    }
    r.Border = Border;
    r.Radius = P.Radius;
    return r;
}

// A solid fill, or no fill at all when Fill is clNone. Highlight, glyph and text stay clNone until
// the caller sets them.
TRecipe Flat(TColor Fill, TColor Border = clNone, int Radius = 0) {
    TRecipe r;
    r.Fill = Fill == clNone ? fkNone : fkSolid;
    r.Fill1 = Fill;
    r.Border = Border;
    r.Radius = Radius;
    return r;
}

// Fills in what a style file did not state.
void BuildDefaults(TStyleData& S, TPalette& P) {
    // C aliases the palette map, so the def calls below add derived colours to P itself, and later
    // ParseColor calls in the override pass can name them. get uses at(), which throws for an
    // absent name; both callers make sure face, text and accent exist first.
    auto& C = P.Colors;
    auto get = [&](const char* n) { return C.at(n); };
    auto def = [&](const char* n, TColor v) {
        if (!C.count(n)) C[n] = v;
    };
    TColor face = get("face"), text = get("text"), accent = get("accent");
    // Derived palette colours, each set only when the file did not state it. Dark and light modes
    // derive them differently; a light style's window, for example, is the face lightened 85%.
    def("window", P.Dark ? Darken(face, 25) : Lighten(face, 85));
    def("border", P.Dark ? Darken(face, 45) : Darken(face, 35));
    def("caption", P.Dark ? Darken(face, 30) : accent);
    def("selection", accent);
    def("hint", P.Dark ? Lighten(face, 10) : MixColor(face, 0xE1FFFF, 70));
    def("menu", P.Dark ? Darken(face, 10) : Lighten(face, 50));
    TColor window = get("window"), border = get("border"), caption = get("caption");
    // Captiontext and selectiontext depend on caption and selection, so those are settled first.
    // The text is black on a background with luminance above 0.35 and white otherwise.
    def("captiontext", Luminance(caption) > 0.35 ? TColor(0) : TColor(0xFFFFFF));
    def("selectiontext", Luminance(get("selection")) > 0.35 ? TColor(0) : TColor(0xFFFFFF));
    TColor captionText = get("captiontext"), selection = get("selection");
    TColor hint = get("hint"), menu = get("menu");
    // Shared state colours. Disabled parts mix 40% of the window colour into the face. The hot and
    // pressed bases blend 25% and 40% accent into the face, with pressed then 6% darker, and
    // Legible pushes both until the palette text reads on them at 5:1.
    TColor disabledFace = MixColor(face, window, 40);
    TColor disabledBorder = MixColor(border, face, 50);
    TColor hotBase = Legible(MixColor(face, accent, 25), text);
    TColor pressedBase = Legible(Darken(MixColor(face, accent, 40), 6), text);
    TColor track = P.Dark ? Darken(face, 15) : Darken(face, 6);
    int r = P.Radius;
    auto& R = S.Recipes;

    auto states4 = [&](const std::string& key, TRecipe normal, TRecipe hot, TRecipe pressed, TRecipe disabled) {
        R[key + ".normal"] = normal;
        R[key + ".hot"] = hot;
        R[key + ".pressed"] = pressed;
        R[key + ".disabled"] = disabled;
    };
    // Push buttons and trackbar thumbs share the same pressed and disabled recipes.
    TRecipe pressed = Raised(pressedBase, Darken(accent, 15), P);
    // A pressed face is the raised one turned upside down; a flat face has nothing to turn.
    if (pressed.Fill != fkSolid) std::swap(pressed.Fill1, pressed.Fill2);
    pressed.Highlight = clNone;
    TRecipe disabled = Flat(disabledFace, disabledBorder, r);
    states4("button.push", Raised(face, border, P), Raised(hotBase, accent, P), pressed, disabled);
    R["button.push.default"] = Raised(face, accent, P);
    R["button.push.focused"] = Raised(face, accent, P);
    for (const char* k : {"button.check", "button.radio"}) {
        // Check and radio boxes sit on the window colour with a corner radius of at most 2. The
        // glyph takes the accent only when the accent reaches 3:1 against the window, and the text
        // colour otherwise.
        TRecipe n = Flat(window, border, std::min(r, 2));
        n.Glyph = ContrastRatio(accent, window) >= 3.0 ? accent : text;
        TRecipe h = n;
        h.Fill1 = MixColor(window, accent, 12);
        h.Border = accent;
        TRecipe p = h;
        p.Fill1 = MixColor(window, accent, 25);
        TRecipe d = Flat(disabledFace, disabledBorder, std::min(r, 2));
        d.Glyph = MixColor(text, disabledFace, 55);
        states4(k, n, h, p, d);
    }
    R["button.group.normal"] = Flat(clNone, border, r);
    R["button.group.disabled"] = Flat(clNone, disabledBorder, r);
    states4("edit.field", Flat(window, border, std::min(r, 2)), Flat(window, accent, std::min(r, 2)),
        Flat(window, accent, std::min(r, 2)), Flat(MixColor(window, face, 50), disabledBorder, std::min(r, 2)));
    R["edit.field.focused"] = Flat(window, accent, std::min(r, 2));
    R["edit.field.readonly"] = Flat(MixColor(window, face, 30), border, std::min(r, 2));
    R["combobox.border.normal"] = R["edit.field.normal"];
    R["combobox.border.hot"] = R["edit.field.hot"];
    R["combobox.border.pressed"] = R["edit.field.focused"];
    R["combobox.border.disabled"] = R["edit.field.disabled"];
    for (const char* k : {"combobox.button", "scrollbar.arrow", "spin.button"}) {
        // Scrollbar arrows lie on the track colour; combo-box buttons and spin buttons lie on the
        // face.
        TRecipe n = Flat(std::string(k) == "scrollbar.arrow" ? track : face);
        TRecipe h = Flat(hotBase, clNone, std::min(r, 2));
        TRecipe p = Flat(pressedBase, clNone, std::min(r, 2));
        // d copies n's fill before the spin-button line below replaces n. A disabled spin button
        // therefore stays a flat face with the disabled border rather than a gradient.
        TRecipe d = Flat(n.Fill1);
        if (std::string(k) == "spin.button") n = Raised(face, border, P), h.Border = p.Border = accent, d.Border = disabledBorder;
        n.Glyph = h.Glyph = p.Glyph = MixColor(text, face, 15);
        // The disabled glyph mixes 60% of n's fill into the text, or 60% of the face where n has
        // no fill. For a spin button with gloss, that fill is the gradient's top stop.
        d.Glyph = MixColor(text, n.Fill1 == clNone ? face : n.Fill1, 60);
        states4(k, n, h, p, d);
    }
    R["scrollbar.track.normal"] = Flat(track);
    // Thumb colours derive from the track. Normal takes 28% text; hot blends 45% accent onto that;
    // pressed is the full accent; disabled takes 10% text.
    TRecipe thumb = Flat(MixColor(track, text, 28), clNone, std::min(r, 3));
    TRecipe thumbHot = thumb, thumbPressed = thumb, thumbDisabled = thumb;
    thumbHot.Fill1 = MixColor(thumb.Fill1, accent, 45);
    thumbPressed.Fill1 = accent;
    thumbDisabled.Fill1 = MixColor(track, text, 10);
    states4("scrollbar.thumb", thumb, thumbHot, thumbPressed, thumbDisabled);
    // Unselected tabs are raised and tinted slightly towards the border colour, with corners
    // capped at 3. The selected and pressed states share one flat face recipe that carries the
    // accent as its highlight line.
    TRecipe tabN = Raised(MixColor(face, border, 12), border, P);
    tabN.Radius = std::min(r, 3);
    TRecipe tabH = tabN;
    tabH.Fill1 = MixColor(tabN.Fill1, accent, 25);
    tabH.Fill2 = MixColor(tabN.Fill2, accent, 25);
    TRecipe tabS = Flat(face, border, std::min(r, 3));
    tabS.Highlight = accent;
    TRecipe tabD = Flat(disabledFace, disabledBorder, std::min(r, 3));
    R["tab.item.normal"] = tabN;
    R["tab.item.hot"] = tabH;
    R["tab.item.selected"] = tabS;
    R["tab.item.pressed"] = tabS;
    R["tab.item.disabled"] = tabD;
    R["tab.pane.normal"] = Flat(face, border);
    TRecipe hdr = Raised(face, border, P);
    hdr.Radius = 0;
    TRecipe hdrH = Raised(hotBase, border, P), hdrP = Raised(pressedBase, border, P);
    hdrH.Radius = hdrP.Radius = 0;
    R["header.item.normal"] = hdr;
    R["header.item.hot"] = hdrH;
    R["header.item.pressed"] = hdrP;
    R["grid.fixed.normal"] = hdr;
    R["grid.fixed.hot"] = hdrH;
    R["grid.fixed.pressed"] = hdrP;
    R["progress.bar.normal"] = Flat(window, border, std::min(r, 2));
    TRecipe chunk;
    chunk.Fill = fkVertical;
    chunk.Fill1 = Lighten(accent, 18);
    chunk.Fill2 = Darken(accent, 12);
    chunk.Radius = std::min(r, 2);
    R["progress.chunk.normal"] = chunk;
    R["trackbar.track.normal"] = Flat(track, border, 1);
    states4("trackbar.thumb", Raised(face, border, P), Raised(hotBase, accent, P), pressed, disabled);
    TRecipe tbN = Flat(clNone);
    TRecipe tbH = Flat(hotBase, accent, std::min(r, 2));
    TRecipe tbP = Flat(pressedBase, Darken(accent, 15), std::min(r, 2));
    states4("toolbar.button", tbN, tbH, tbP, tbN);
    R["toolbar.button.checked"] = Flat(MixColor(face, accent, 35), accent, std::min(r, 2));
    TRecipe tbBack;
    tbBack.Fill = fkVertical;
    tbBack.Fill1 = Lighten(face, P.Gloss);
    tbBack.Fill2 = Darken(face, P.Gloss);
    R["toolbar.background.normal"] = tbBack;
    // The caption follows gloss the way Raised does, but without a border or highlight. The
    // inactive caption blends 55% face into both stops.
    TRecipe capA;
    capA.Fill = P.Gloss > 0 ? fkVertical : fkSolid;
    capA.Fill1 = P.Gloss > 0 ? Lighten(caption, P.Gloss) : caption;
    capA.Fill2 = P.Gloss > 0 ? Darken(caption, P.Gloss) : caption;
    capA.Text = captionText;
    TRecipe capI = capA;
    capI.Fill1 = MixColor(capA.Fill1, face, 55);
    capI.Fill2 = MixColor(capA.Fill2, face, 55);
    R["window.caption.active"] = capA;
    R["window.caption.inactive"] = capI;
    R["window.frame.active"] = Flat(Darken(caption, P.Gloss), Darken(caption, 30));
    R["window.frame.inactive"] = Flat(MixColor(Darken(caption, P.Gloss), face, 55), MixColor(Darken(caption, 30), face, 55));
    TRecipe cbN = Flat(clNone);
    cbN.Glyph = captionText;
    TRecipe cbH = Flat(Luminance(caption) > 0.35 ? Darken(caption, 12) : Lighten(caption, 18), clNone, std::min(r, 2));
    cbH.Glyph = captionText;
    TRecipe cbP = Flat(Luminance(caption) > 0.35 ? Darken(caption, 24) : Lighten(caption, 8), clNone, std::min(r, 2));
    cbP.Glyph = captionText;
    TRecipe cbD = Flat(clNone);
    cbD.Glyph = MixColor(captionText, caption, 55);
    states4("window.button", cbN, cbH, cbP, cbD);
    // Hot and pressed fills of the close button are fixed colours that do not depend on the
    // palette, and both carry a white glyph. Its normal and disabled states reuse the
    // caption-button recipes.
    TRecipe clH = Flat(RGB_(0xC4, 0x2B, 0x1C), clNone, std::min(r, 2));
    clH.Glyph = 0xFFFFFF;
    TRecipe clP = clH;
    clP.Fill1 = RGB_(0x94, 0x1E, 0x12);
    states4("window.close", cbN, clH, clP, cbD);
    R["panel.background.normal"] = Flat(face);
    R["panel.bevel.normal"] = Flat(clNone, border);
    R["status.pane.normal"] = Flat(Darken(face, P.Dark ? 6 : 3), border);
    R["list.item.normal"] = Flat(clNone);
    R["list.item.hot"] = Flat(MixColor(window, selection, 22));
    R["list.item.selected"] = Flat(selection);
    R["list.item.disabled"] = Flat(clNone);
    R["list.background.normal"] = Flat(window, border);
    R["menu.popup.normal"] = Flat(menu, border);
    R["menu.bar.normal"] = Flat(face);
    R["menu.item.normal"] = Flat(clNone);
    R["menu.item.hot"] = Flat(selection, clNone, std::min(r, 2));
    R["menu.item.disabled"] = Flat(clNone);
    TRecipe hintR;
    hintR.Fill = fkVertical;
    hintR.Fill1 = Lighten(hint, 6);
    hintR.Fill2 = Darken(hint, 4);
    hintR.Border = border;
    R["hint.background.normal"] = hintR;
    R["textlabel.text.normal"] = Flat(clNone);

    // Text on each recipe: the palette's text, kept readable on the recipe's fill.
    for (auto& [key, rec] : R) {
        // A key ending in ".disabled" (9 characters, with something before them) gets the disabled
        // rules below.
        bool dis = key.size() > 9 && key.compare(key.size() - 9, 9, ".disabled") == 0;
        // The colour the text sits on: the recipe's solid colour or top stop, or the face where
        // the recipe has no fill.
        TColor base = rec.Fill == fkNone ? face : rec.Fill1;
        // Preferred text colour: one the recipe already carries (the captions), the palette's
        // selectiontext for keys starting with list.item.selected or menu.item.hot, and the
        // palette text otherwise.
        TColor pref = rec.Text != clNone ? rec.Text
                      : key.rfind("list.item.selected", 0) == 0 || key.rfind("menu.item.hot", 0) == 0 ? get("selectiontext")
                                                                                                       : text;
        // List and edit recipes without a fill are read against the window colour instead of the
        // face.
        if (key.rfind("list.", 0) == 0 || key.rfind("edit.", 0) == 0) base = rec.Fill == fkNone ? window : base;
        // Disabled text ignores the preferred colour and starts 45% of the way from the palette
        // text towards its background.
        if (dis) pref = MixColor(text, base, 45);
        TColor f2 = rec.Fill == fkVertical || rec.Fill == fkHorizontal ? rec.Fill2 : base;
        // Both gradient stops must read: 4.5:1 normally and 2.5:1 for disabled text. Text set
        // later in a [recipe] section replaces this result as written, and a later fill override
        // does not recompute it.
        rec.Text = Readable(pref, {base, f2}, dis ? 2.5 : 4.5);
    }

    // Style colours.
    TColor* SC = S.StyleColors;
    // One representative colour for a recipe: the solid fill, or the even blend of both gradient
    // stops.
    auto mid = [](const TRecipe& x) { return x.Fill == fkSolid || x.Fill2 == clNone ? x.Fill1 : MixColor(x.Fill1, x.Fill2, 50); };
    SC[scBorder] = border;
    SC[scButtonNormal] = mid(R["button.push.normal"]);
    SC[scButtonHot] = mid(R["button.push.hot"]);
    SC[scButtonPressed] = mid(R["button.push.pressed"]);
    SC[scButtonFocused] = mid(R["button.push.focused"]);
    SC[scButtonDisabled] = disabledFace;
    SC[scCategoryButtons] = face;
    SC[scCategoryButtonsGradientBase] = Lighten(face, P.Gloss);
    SC[scCategoryButtonsGradientEnd] = Darken(face, P.Gloss);
    SC[scCategoryPanelGroup] = face;
    SC[scComboBox] = window;
    SC[scComboBoxDisabled] = MixColor(window, face, 50);
    SC[scEdit] = window;
    SC[scEditDisabled] = MixColor(window, face, 50);
    SC[scGrid] = window;
    SC[scGenericBackground] = face;
    SC[scGenericGradientBase] = Lighten(face, P.Gloss);
    SC[scGenericGradientEnd] = Darken(face, P.Gloss);
    SC[scHintGradientBase] = hintR.Fill1;
    SC[scHintGradientEnd] = hintR.Fill2;
    SC[scListBox] = window;
    SC[scListBoxDisabled] = MixColor(window, face, 50);
    SC[scListView] = window;
    SC[scPanel] = face;
    SC[scPanelDisabled] = disabledFace;
    SC[scSplitter] = MixColor(face, border, 30);
    SC[scToolBarGradientBase] = tbBack.Fill1;
    SC[scToolBarGradientEnd] = tbBack.Fill2;
    SC[scTreeView] = window;
    SC[scWindow] = face;

    // Font colours from the recipes their text sits on. Disabled text on a part that has no
    // disabled look of its own (menus, status panes, tool bars) is dimmed the way disabled
    // recipes dim theirs, or it would read as enabled.
    for (const TFontBackground& fb : FontBackgrounds()) {
        // Every key in FontBackgrounds is one BuildDefaults has stored above, so at() finds it.
        const TRecipe& rec = R.at(fb.RecipeKey);
        std::string key = fb.RecipeKey;
        bool disabledKey = key.size() > 9 && key.compare(key.size() - 9, 9, ".disabled") == 0;
        // Otherwise the font takes the recipe's own text colour, which already reads at 4.5:1, or
        // at 2.5:1 on a disabled recipe.
        TColor c = rec.Text;
        if (fb.Disabled && !disabledKey) {
            TColor base = rec.Fill == fkNone ? face : rec.Fill1;
            TColor f2 = rec.Fill == fkVertical || rec.Fill == fkHorizontal ? rec.Fill2 : base;
            c = Readable(MixColor(text, base, 45), {base, f2}, 2.5);
        }
        S.StyleFonts[fb.Font] = c;
    }

    // System colours.
    TColor* Y = S.SysColors;
    // Indices are the platform COLOR_ constants, and these are the values [syscolors] overrides by
    // name. Text entries reuse the colours the recipe loop computed, so they carry the same
    // contrast.
    Y[COLOR_SCROLLBAR] = track;
    Y[COLOR_BACKGROUND] = Darken(face, 20);
    Y[COLOR_ACTIVECAPTION] = capA.Fill1;
    Y[COLOR_INACTIVECAPTION] = capI.Fill1;
    Y[COLOR_MENU] = menu;
    Y[COLOR_WINDOW] = window;
    Y[COLOR_WINDOWFRAME] = border;
    Y[COLOR_MENUTEXT] = R["menu.item.normal"].Text;
    Y[COLOR_WINDOWTEXT] = R["list.background.normal"].Text;
    Y[COLOR_CAPTIONTEXT] = capA.Text;
    Y[COLOR_ACTIVEBORDER] = face;
    Y[COLOR_INACTIVEBORDER] = face;
    Y[COLOR_APPWORKSPACE] = Darken(face, 12);
    Y[COLOR_HIGHLIGHT] = selection;
    Y[COLOR_HIGHLIGHTTEXT] = R["list.item.selected"].Text;
    Y[COLOR_BTNFACE] = face;
    Y[COLOR_BTNSHADOW] = Darken(face, 30);
    Y[COLOR_GRAYTEXT] = R["button.push.disabled"].Text;
    Y[COLOR_BTNTEXT] = R["button.push.normal"].Text;
    Y[COLOR_INACTIVECAPTIONTEXT] = capI.Text;
    Y[COLOR_BTNHIGHLIGHT] = Lighten(face, 40);
    Y[COLOR_3DDKSHADOW] = Darken(face, 55);
    Y[COLOR_3DLIGHT] = Lighten(face, 20);
    Y[COLOR_INFOTEXT] = hintR.Text;
    Y[COLOR_INFOBK] = hint;
    Y[25] = face;
    Y[COLOR_HOTLIGHT] = accent;
    Y[COLOR_GRADIENTACTIVECAPTION] = capA.Fill2;
    Y[COLOR_GRADIENTINACTIVECAPTION] = capI.Fill2;
    Y[COLOR_MENUHILIGHT] = selection;
    Y[COLOR_MENUBAR] = face;
}

// One "key = value" line, kept until both passes have run.
struct TEntry {
    int Line;
    // Line of the section header, used in the error when a recipe section names no known recipe.
    int SectionLine;
    std::string Section; // lower case; "recipe" sections keep their key in Arg
    std::string Arg;
    std::string Key;
    std::string Value;
};

// Linear, case-sensitive lookup of a name in a table. It returns the paired value as an int, or -1
// when the name is absent. The style-colour, font and system-colour tables below are all searched
// this way.
template <class E> int FindName(const std::string& Name, const std::vector<std::pair<const char*, E>>& Table) {
    for (auto& [n, e] : Table)
        if (Name == n) return int(e);
    return -1;
}

// Stringises a constant next to its value, so N_(scBorder) becomes {"scBorder", scBorder}. Names
// in the file must match the identifiers exactly, letter case included.
#define N_(x) {#x, x}
const std::vector<std::pair<const char*, TStyleColor>>& StyleColorNames() {
    static const std::vector<std::pair<const char*, TStyleColor>> t = {N_(scBorder), N_(scButtonDisabled),
        N_(scButtonFocused), N_(scButtonHot), N_(scButtonNormal), N_(scButtonPressed), N_(scCategoryButtons),
        N_(scCategoryButtonsGradientBase), N_(scCategoryButtonsGradientEnd), N_(scCategoryPanelGroup),
        N_(scComboBox), N_(scComboBoxDisabled), N_(scEdit), N_(scEditDisabled), N_(scGrid), N_(scGenericBackground),
        N_(scGenericGradientBase), N_(scGenericGradientEnd), N_(scHintGradientBase), N_(scHintGradientEnd),
        N_(scListBox), N_(scListBoxDisabled), N_(scListView), N_(scPanel), N_(scPanelDisabled), N_(scSplitter),
        N_(scToolBarGradientBase), N_(scToolBarGradientEnd), N_(scTreeView), N_(scWindow)};
    return t;
}
const std::vector<std::pair<const char*, TStyleFont>>& StyleFontNames() {
    static const std::vector<std::pair<const char*, TStyleFont>> t = {N_(sfButtonTextDisabled),
        N_(sfButtonTextFocused), N_(sfButtonTextHot), N_(sfButtonTextNormal), N_(sfButtonTextPressed),
        N_(sfCaptionTextInactive), N_(sfCaptionTextNormal), N_(sfCheckBoxTextDisabled), N_(sfCheckBoxTextFocused),
        N_(sfCheckBoxTextHot), N_(sfCheckBoxTextNormal), N_(sfCheckBoxTextPressed), N_(sfComboBoxItemDisabled),
        N_(sfComboBoxItemFocused), N_(sfComboBoxItemHot), N_(sfComboBoxItemNormal), N_(sfComboBoxItemSelected),
        N_(sfEditBoxTextDisabled), N_(sfEditBoxTextFocused), N_(sfEditBoxTextHot), N_(sfEditBoxTextNormal),
        N_(sfEditBoxTextSelected), N_(sfGridItemFixedHot), N_(sfGridItemFixedNormal), N_(sfGridItemFixedPressed),
        N_(sfGridItemNormal), N_(sfGridItemSelected), N_(sfGroupBoxTextDisabled), N_(sfGroupBoxTextNormal),
        N_(sfHeaderSectionTextDisabled), N_(sfHeaderSectionTextHot), N_(sfHeaderSectionTextNormal),
        N_(sfHeaderSectionTextPressed), N_(sfListItemTextDisabled), N_(sfListItemTextFocused),
        N_(sfListItemTextHot), N_(sfListItemTextNormal), N_(sfListItemTextSelected), N_(sfMenuItemTextDisabled),
        N_(sfMenuItemTextHot), N_(sfMenuItemTextNormal), N_(sfMenuItemTextSelected), N_(sfPanelTextDisabled),
        N_(sfPanelTextNormal), N_(sfPopupMenuItemTextDisabled), N_(sfPopupMenuItemTextHot),
        N_(sfPopupMenuItemTextNormal), N_(sfPopupMenuItemTextSelected), N_(sfRadioButtonTextDisabled),
        N_(sfRadioButtonTextFocused), N_(sfRadioButtonTextHot), N_(sfRadioButtonTextNormal),
        N_(sfRadioButtonTextPressed), N_(sfSmCaptionTextInactive), N_(sfSmCaptionTextNormal),
        N_(sfStatusPanelTextDisabled), N_(sfStatusPanelTextNormal), N_(sfTabTextActiveDisabled),
        N_(sfTabTextActiveHot), N_(sfTabTextActiveNormal), N_(sfTabTextInactiveDisabled), N_(sfTabTextInactiveHot),
        N_(sfTabTextInactiveNormal), N_(sfTextLabelDisabled), N_(sfTextLabelFocused), N_(sfTextLabelHot),
        N_(sfTextLabelNormal), N_(sfToolItemTextDisabled), N_(sfToolItemTextHot), N_(sfToolItemTextNormal),
        N_(sfToolItemTextSelected), N_(sfTreeItemTextDisabled), N_(sfTreeItemTextFocused), N_(sfTreeItemTextHot),
        N_(sfTreeItemTextNormal), N_(sfTreeItemTextSelected), N_(sfWindowTextDisabled), N_(sfWindowTextNormal)};
    return t;
}
#undef N_
// Names accepted in [syscolors], each paired with the SysColors index its value is written to.
const std::vector<std::pair<const char*, int>>& SysColorNames() {
    static const std::vector<std::pair<const char*, int>> t = {{"clScrollBar", 0}, {"clBackground", 1},
        {"clActiveCaption", 2}, {"clInactiveCaption", 3}, {"clMenu", 4}, {"clWindow", 5}, {"clWindowFrame", 6},
        {"clMenuText", 7}, {"clWindowText", 8}, {"clCaptionText", 9}, {"clActiveBorder", 10},
        {"clInactiveBorder", 11}, {"clAppWorkSpace", 12}, {"clHighlight", 13}, {"clHighlightText", 14},
        {"clBtnFace", 15}, {"clBtnShadow", 16}, {"clGrayText", 17}, {"clBtnText", 18},
        {"clInactiveCaptionText", 19}, {"clBtnHighlight", 20}, {"cl3DDkShadow", 21}, {"cl3DLight", 22},
        {"clInfoText", 23}, {"clInfoBk", 24}, {"clHotLight", 26}, {"clGradientActiveCaption", 27},
        {"clGradientInactiveCaption", 28}, {"clMenuHighlight", 29}, {"clMenuBar", 30}};
    return t;
}

// Applies one line of a [recipe] section to the recipe BuildDefaults made. Each call replaces only
// the fields its key names, so fill and border on separate lines combine.
void ApplyRecipeKey(const TEntry& e, TRecipe& r, const TPalette& P) {
    std::vector<std::string> w = Words(e.Value);
    if (w.empty()) Fail(e.Line, u"'" + W(e.Key) + u"' has no value");
    if (e.Key == "fill") {
        // A gradient needs exactly two colours and neither may be none; "vertical face-10 face+10"
        // is accepted.
        if (w[0] == "vertical" || w[0] == "horizontal") {
            if (w.size() != 3) Fail(e.Line, u"a gradient fill needs two colours");
            r.Fill = w[0] == "vertical" ? fkVertical : fkHorizontal;
            r.Fill1 = ParseColor(e.Line, w[1], P, false);
            r.Fill2 = ParseColor(e.Line, w[2], P, false);
        } else {
            if (w.size() != 1) Fail(e.Line, u"a fill is one colour or a gradient");
            // A single fill word may be none, which turns the fill off.
            r.Fill1 = ParseColor(e.Line, w[0], P, true);
            r.Fill = r.Fill1 == clNone ? fkNone : fkSolid;
        }
    } else if (e.Key == "border") {
        if (w.size() > 2) Fail(e.Line, u"a border is a colour and a width");
        // A border is a colour, none allowed, with an optional width in 0..8. Without a width the
        // existing width stays.
        r.Border = ParseColor(e.Line, w[0], P, true);
        if (w.size() == 2) r.BorderWidth = ParseInt(e.Line, w[1], 0, 8);
    } else if (e.Key == "radius") {
        if (w.size() != 1) Fail(e.Line, u"a radius is one number");
        // Radius may reach 32 here, beyond the 0..16 that the [metrics] radius allows.
        r.Radius = ParseInt(e.Line, w[0], 0, 32);
    } else if (e.Key == "highlight" || e.Key == "glyph" || e.Key == "text") {
        if (w.size() != 1) Fail(e.Line, u"'" + W(e.Key) + u"' is one colour");
        // Highlight and glyph may be none; text may not.
        TColor c = ParseColor(e.Line, w[0], P, e.Key != "text");
        (e.Key == "highlight" ? r.Highlight : e.Key == "glyph" ? r.Glyph : r.Text) = c;
    } else {
        Fail(e.Line, u"unknown recipe key '" + W(e.Key) + u"'");
    }
}

} // namespace

// Integer blend per channel with rounding, after PercentOfB is clamped to 0..100. Mixing black and
// white at 25 gives (0*75 + 255*25 + 50)/100 = 64 per channel, 0x404040.
TColor MixColor(TColor A, TColor B, int PercentOfB) {
    int p = std::clamp(PercentOfB, 0, 100);
    auto m = [&](int a, int b) { return (a * (100 - p) + b * p + 50) / 100; };
    return RGB_(m(R_(A), R_(B)), m(G_(A), G_(B)), m(B_(A), B_(B)));
}
// Lighten and Darken mix towards white or black. Lighten(0x0000C8, 20) turns red 200 into (200*80
// + 255*20 + 50)/100 = 211.
TColor Lighten(TColor C, int Percent) { return MixColor(C, 0xFFFFFF, Percent); }
TColor Darken(TColor C, int Percent) { return MixColor(C, 0, Percent); }
// Lighter luminance plus 0.05 over darker luminance plus 0.05, so argument order does not matter
// and the result runs from 1 to 21. Black on white gives 1.05/0.05 = 21; white on mid grey 128
// gives about 1.05/0.266 = 3.9.
double ContrastRatio(TColor A, TColor B) {
    double la = Luminance(A), lb = Luminance(B);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// For each style font: the recipe its text sits on and whether the text is disabled. BuildDefaults
// reads each entry's recipe text into StyleFonts, and SystemStyleData maps each entry to a system
// text colour. Several fonts share one recipe.
const std::vector<TFontBackground>& FontBackgrounds() {
    static const std::vector<TFontBackground> t = {
        {sfButtonTextNormal, "button.push.normal", false}, {sfButtonTextHot, "button.push.hot", false},
        {sfButtonTextPressed, "button.push.pressed", false}, {sfButtonTextFocused, "button.push.focused", false},
        {sfButtonTextDisabled, "button.push.disabled", true},
        {sfCaptionTextNormal, "window.caption.active", false}, {sfCaptionTextInactive, "window.caption.inactive", false},
        {sfSmCaptionTextNormal, "window.caption.active", false}, {sfSmCaptionTextInactive, "window.caption.inactive", false},
        {sfCheckBoxTextNormal, "panel.background.normal", false}, {sfCheckBoxTextHot, "panel.background.normal", false},
        {sfCheckBoxTextPressed, "panel.background.normal", false}, {sfCheckBoxTextFocused, "panel.background.normal", false},
        {sfCheckBoxTextDisabled, "button.group.disabled", true},
        {sfRadioButtonTextNormal, "panel.background.normal", false}, {sfRadioButtonTextHot, "panel.background.normal", false},
        {sfRadioButtonTextPressed, "panel.background.normal", false}, {sfRadioButtonTextFocused, "panel.background.normal", false},
        {sfRadioButtonTextDisabled, "button.group.disabled", true},
        {sfGroupBoxTextNormal, "panel.background.normal", false}, {sfGroupBoxTextDisabled, "button.group.disabled", true},
        {sfPanelTextNormal, "panel.background.normal", false}, {sfPanelTextDisabled, "button.group.disabled", true},
        {sfTextLabelNormal, "panel.background.normal", false}, {sfTextLabelHot, "panel.background.normal", false},
        {sfTextLabelFocused, "panel.background.normal", false}, {sfTextLabelDisabled, "button.group.disabled", true},
        {sfWindowTextNormal, "panel.background.normal", false}, {sfWindowTextDisabled, "button.group.disabled", true},
        {sfEditBoxTextNormal, "edit.field.normal", false}, {sfEditBoxTextHot, "edit.field.hot", false},
        {sfEditBoxTextFocused, "edit.field.focused", false}, {sfEditBoxTextSelected, "list.item.selected", false},
        {sfEditBoxTextDisabled, "edit.field.disabled", true},
        {sfComboBoxItemNormal, "list.background.normal", false}, {sfComboBoxItemHot, "list.item.hot", false},
        {sfComboBoxItemFocused, "list.background.normal", false}, {sfComboBoxItemSelected, "list.item.selected", false},
        {sfComboBoxItemDisabled, "edit.field.disabled", true},
        {sfListItemTextNormal, "list.background.normal", false}, {sfListItemTextHot, "list.item.hot", false},
        {sfListItemTextFocused, "list.background.normal", false}, {sfListItemTextSelected, "list.item.selected", false},
        {sfListItemTextDisabled, "edit.field.disabled", true},
        {sfTreeItemTextNormal, "list.background.normal", false}, {sfTreeItemTextHot, "list.item.hot", false},
        {sfTreeItemTextFocused, "list.background.normal", false}, {sfTreeItemTextSelected, "list.item.selected", false},
        {sfTreeItemTextDisabled, "edit.field.disabled", true},
        {sfGridItemNormal, "list.background.normal", false}, {sfGridItemSelected, "list.item.selected", false},
        {sfGridItemFixedNormal, "grid.fixed.normal", false}, {sfGridItemFixedHot, "grid.fixed.hot", false},
        {sfGridItemFixedPressed, "grid.fixed.pressed", false},
        {sfHeaderSectionTextNormal, "header.item.normal", false}, {sfHeaderSectionTextHot, "header.item.hot", false},
        {sfHeaderSectionTextPressed, "header.item.pressed", false}, {sfHeaderSectionTextDisabled, "button.push.disabled", true},
        {sfMenuItemTextNormal, "menu.bar.normal", false}, {sfMenuItemTextHot, "menu.item.hot", false},
        {sfMenuItemTextSelected, "menu.item.hot", false}, {sfMenuItemTextDisabled, "menu.bar.normal", true},
        {sfPopupMenuItemTextNormal, "menu.popup.normal", false}, {sfPopupMenuItemTextHot, "menu.item.hot", false},
        {sfPopupMenuItemTextSelected, "menu.item.hot", false}, {sfPopupMenuItemTextDisabled, "menu.popup.normal", true},
        {sfStatusPanelTextNormal, "status.pane.normal", false}, {sfStatusPanelTextDisabled, "status.pane.normal", true},
        {sfTabTextActiveNormal, "tab.item.selected", false}, {sfTabTextActiveHot, "tab.item.selected", false},
        {sfTabTextActiveDisabled, "tab.item.disabled", true}, {sfTabTextInactiveNormal, "tab.item.normal", false},
        {sfTabTextInactiveHot, "tab.item.hot", false}, {sfTabTextInactiveDisabled, "tab.item.disabled", true},
        {sfToolItemTextNormal, "toolbar.background.normal", false}, {sfToolItemTextHot, "toolbar.button.hot", false},
        {sfToolItemTextSelected, "toolbar.button.checked", false}, {sfToolItemTextDisabled, "toolbar.background.normal", true},
    };
    return t;
}

// A missing key yields a shared recipe with fill none and every other field at its default, so a
// caller paints nothing for it.
const TRecipe& TStyleData::Recipe(const std::string& Key) const {
    static const TRecipe empty{fkNone};
    auto it = Recipes.find(Key);
    return it == Recipes.end() ? empty : it->second;
}

// Parsing runs in two stages. First the text is split into entries with line numbers, checking
// only syntax. Then the entries are read twice: settings and palette, then BuildDefaults, then
// overrides. Any error throws through Fail, so no partly built style is returned.
std::shared_ptr<const TStyleData> ParseStyleText(const AnsiString& Text) {
    if (Text.size() > kMaxStyleText) Fail(0, u"the file is too large for a style");
    std::vector<TEntry> entries;
    std::string section, arg;
    int sectionLine = 0;
    bool sawStyle = false;
    int line = 0;
    std::size_t pos = 0;
    // Three specific leading bytes are skipped when present, so the first line starts after them.
    if (Text.size() >= 3 && std::memcmp(Text.data(), "\xEF\xBB\xBF", 3) == 0) pos = 3;
    while (pos < Text.size()) {
        // Lines end at '\n'. A '\r' before it passes the check below and is removed by Trim, and a
        // final line without '\n' is read as well.
        std::size_t eol = Text.find('\n', pos);
        if (eol == std::string::npos) eol = Text.size();
        std::string raw = Text.substr(pos, eol - pos);
        pos = eol + 1;
        ++line;
        // Any byte below 0x20 other than tab and carriage return rejects the file. The check runs
        // before the comment test, so it applies to comment lines too.
        for (unsigned char c : raw)
            if (c < 0x20 && c != '\t' && c != '\r') Fail(line, u"the text holds a control character");
        std::string s = Trim(raw);
        // Blank lines and lines starting with '#' or ';' are skipped.
        if (s.empty() || s[0] == '#' || s[0] == ';') continue;
        if (s[0] == '[') {
            if (s.back() != ']') Fail(line, u"a section header must end with ']'");
            // Section names are lower-cased and split into words: [Recipe Button.Push.Hot] becomes
            // section "recipe" with argument "button.push.hot".
            std::vector<std::string> w = Words(Lower(s.substr(1, s.size() - 2)));
            if (w.empty()) Fail(line, u"empty section name");
            section = w[0];
            sectionLine = line;
            arg = w.size() > 1 ? w[1] : std::string();
            static const char* const known[] = {"style", "metrics", "palette", "colors", "fonts", "syscolors", "recipe"};
            if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return section == k; }) == std::end(known))
                Fail(line, u"unknown section '" + W(section) + u"'");
            // A recipe header needs exactly two words and every other header exactly one.
            if ((section == "recipe") != (w.size() == 2) || w.size() > 2)
                Fail(line, section == "recipe" ? u"a recipe section names one family.part.state" : u"unexpected text after the section name");
            if (section == "recipe") {
                // The argument needs exactly two dots. Whether it names a real recipe is checked
                // only in the override pass.
                int dots = int(std::count(arg.begin(), arg.end(), '.'));
                if (dots != 2) Fail(line, u"a recipe section names one family.part.state");
            }
            // The first header must be [style]; after that, sections may come in any order and may
            // repeat.
            if (!sawStyle && section != "style") Fail(line, u"a style file starts with the [style] section");
            sawStyle = true;
            continue;
        }
        if (!sawStyle) Fail(line, u"a style file starts with the [style] section");
        // Splits at the first '=', so a value may itself contain '='; key and value are then
        // trimmed.
        std::size_t eq = s.find('=');
        if (eq == std::string::npos) Fail(line, u"expected 'key = value'");
        TEntry e{line, sectionLine, section, arg, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
        if (e.Key.empty()) Fail(line, u"missing key before '='");
        // Keys are lower-cased except in the sections keyed by sc, sf and cl names, which are
        // matched case-sensitively.
        if (section != "colors" && section != "fonts" && section != "syscolors") e.Key = Lower(e.Key);
        if (e.Value.empty()) Fail(line, u"'" + W(e.Key) + u"' has no value");
        entries.push_back(std::move(e));
    }
    // Reached only when the text has no header at all, for example when every line is blank or a
    // comment. Key lines before a header have already failed above.
    if (!sawStyle) Fail(0, u"not a style file (no [style] section)");

    auto S = std::make_shared<TStyleData>();
    TPalette P;
    bool haveName = false;
    // First the settings that the derived defaults depend on.
    for (const TEntry& e : entries) {
        // This pass skips the colors, fonts, syscolors and recipe sections. A repeated key
        // overwrites the earlier one.
        if (e.Section == "style") {
            if (e.Key == "name") {
                String name;
                // The name must decode as UTF-8 and be at most 64 characters long once decoded.
                if (!TryUTF8Decode(e.Value, name) || name.size() > 64) Fail(e.Line, u"the style name is not valid");
                // "Windows", in any letter case, is kept for the style SystemStyleData builds.
                if (SameText(name, u"Windows")) Fail(e.Line, u"'Windows' is the name of the system style");
                S->Name = name;
                haveName = true;
            } else if (e.Key == "mode") {
                if (e.Value != "dark" && e.Value != "light") Fail(e.Line, u"mode is 'dark' or 'light'");
                S->Dark = P.Dark = e.Value == "dark";
            } else {
                Fail(e.Line, u"unknown key '" + W(e.Key) + u"' in [style]");
            }
        } else if (e.Section == "metrics") {
            // Each metric has its own range. Radius and gloss go into the palette; the others go
            // straight into the style.
            if (e.Key == "captionheight") S->CaptionHeight = ParseInt(e.Line, e.Value, 16, 64);
            else if (e.Key == "framewidth") S->FrameWidth = ParseInt(e.Line, e.Value, 0, 16);
            else if (e.Key == "scrollbarsize") S->ScrollBarSize = ParseInt(e.Line, e.Value, 8, 40);
            else if (e.Key == "radius") P.Radius = ParseInt(e.Line, e.Value, 0, 16);
            else if (e.Key == "gloss") P.Gloss = ParseInt(e.Line, e.Value, 0, 40);
            else Fail(e.Line, u"unknown metric '" + W(e.Key) + u"'");
        } else if (e.Section == "palette") {
            if (std::find_if(std::begin(kPaletteNames), std::end(kPaletteNames), [&](const char* k) { return e.Key == k; }) == std::end(kPaletteNames))
                Fail(e.Line, u"unknown palette colour '" + W(e.Key) + u"'");
            // Palette colours parse against the palette as filled so far, so "accent+20" in
            // [palette] needs accent on an earlier line. None is not allowed here.
            P.Colors[e.Key] = ParseColor(e.Line, e.Value, P, false);
        }
    }
    // Checked after the pass, so the name and the three required colours may come from any line of
    // their sections.
    if (!haveName || S->Name.empty()) Fail(0, u"the [style] section has no name");
    for (const char* req : {"face", "text", "accent"})
        if (!P.Colors.count(req)) Fail(0, u"the palette has no '" + W(req) + u"' colour");
    // Derived palette colours, every recipe, and the style, font and system colours are all filled
    // now, so the overrides below start from a complete style.
    BuildDefaults(*S, P);

    // Then the overrides, in file order.
    for (const TEntry& e : entries) {
        // Overrides resolve colours against the completed palette, derived names included. A later
        // line for the same target replaces an earlier one.
        if (e.Section == "colors") {
            int i = FindName(e.Key, StyleColorNames());
            if (i < 0) Fail(e.Line, u"unknown style colour '" + W(e.Key) + u"'");
            S->StyleColors[i] = ParseColor(e.Line, e.Value, P, false);
        } else if (e.Section == "fonts") {
            int i = FindName(e.Key, StyleFontNames());
            if (i < 0) Fail(e.Line, u"unknown font colour '" + W(e.Key) + u"'");
            S->StyleFonts[i] = ParseColor(e.Line, e.Value, P, false);
        } else if (e.Section == "syscolors") {
            int i = FindName(e.Key, SysColorNames());
            if (i < 0) Fail(e.Line, u"unknown system colour '" + W(e.Key) + u"'");
            S->SysColors[i] = ParseColor(e.Line, e.Value, P, false);
        } else if (e.Section == "recipe") {
            auto it = S->Recipes.find(e.Arg);
            // Only keys BuildDefaults created can be overridden, and the error points at the
            // section header line.
            if (it == S->Recipes.end()) Fail(e.SectionLine, u"unknown recipe '" + W(e.Arg) + u"'");
            ApplyRecipeKey(e, it->second, P);
        }
    }
    return S;
}

// Builds a new style on every call from the current system colours. The lambda runs again each
// time and nothing is cached here.
std::shared_ptr<const TStyleData> SystemStyleData() {
    return [] {
        auto S = std::make_shared<TStyleData>();
        TPalette P;
        // Gloss and radius 0 make every Raised recipe a flat solid with square corners.
        P.Gloss = 0;
        P.Radius = 0;
        // GetSysColor's result with the top byte cleared, as the RGB arithmetic expects.
        auto sys = [](int i) { return TColor(GetSysColor(i) & 0xFFFFFF); };
        // All eleven palette names are given, so the def calls in BuildDefaults change nothing;
        // only recipes, their text and the colour tables are derived.
        P.Colors = {{"face", sys(COLOR_BTNFACE)}, {"text", sys(COLOR_BTNTEXT)}, {"accent", sys(COLOR_HIGHLIGHT)},
            {"window", sys(COLOR_WINDOW)}, {"border", sys(COLOR_BTNSHADOW)}, {"caption", sys(COLOR_ACTIVECAPTION)},
            {"captiontext", sys(COLOR_CAPTIONTEXT)}, {"selection", sys(COLOR_HIGHLIGHT)},
            {"selectiontext", sys(COLOR_HIGHLIGHTTEXT)}, {"hint", sys(COLOR_INFOBK)}, {"menu", sys(COLOR_MENU)}};
        BuildDefaults(*S, P);
        S->Name = u"Windows";
        S->System = true;
        // The system style answers with the system colours themselves, as the platform does.
        const TColor sysBase = TColor(0xFF000000u);
        // Style, font and system colours are replaced by references: sysBase with a COLOR_ index
        // in the low bits names that system colour. FillSolid resolves such a colour as the system
        // has it at paint time, so these entries follow later system colour changes, while the
        // recipes keep the colours read above.
        TColor* SC = S->StyleColors;
        // Every style colour starts as the button face. The following lines then switch the listed
        // ones to the window, frame and info colours.
        for (int i = 0; i < scStyleColorCount; ++i) SC[i] = sysBase | COLOR_BTNFACE;
        for (TStyleColor c : {scComboBox, scEdit, scGrid, scListBox, scListView, scTreeView}) SC[c] = sysBase | COLOR_WINDOW;
        SC[scBorder] = sysBase | COLOR_WINDOWFRAME;
        SC[scHintGradientBase] = SC[scHintGradientEnd] = sysBase | COLOR_INFOBK;
        // First each font gets button text or grey text according to the table's Disabled flag.
        // The loops after it then override the captions, selected and hot menu items, and normal
        // list-like text.
        for (const TFontBackground& fb : FontBackgrounds())
            S->StyleFonts[fb.Font] = sysBase | (fb.Disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        for (TStyleFont f : {sfCaptionTextNormal, sfSmCaptionTextNormal}) S->StyleFonts[f] = sysBase | COLOR_CAPTIONTEXT;
        for (TStyleFont f : {sfCaptionTextInactive, sfSmCaptionTextInactive}) S->StyleFonts[f] = sysBase | COLOR_INACTIVECAPTIONTEXT;
        for (TStyleFont f : {sfListItemTextSelected, sfTreeItemTextSelected, sfEditBoxTextSelected, sfComboBoxItemSelected,
                 sfGridItemSelected, sfMenuItemTextSelected, sfPopupMenuItemTextSelected, sfMenuItemTextHot, sfPopupMenuItemTextHot})
            S->StyleFonts[f] = sysBase | COLOR_HIGHLIGHTTEXT;
        for (TStyleFont f : {sfListItemTextNormal, sfTreeItemTextNormal, sfEditBoxTextNormal, sfComboBoxItemNormal, sfGridItemNormal})
            S->StyleFonts[f] = sysBase | COLOR_WINDOWTEXT;
        // Each system colour maps to itself: index i refers to system colour i.
        for (int i = 0; i < kSysColorCount; ++i) S->SysColors[i] = sysBase | i;
        return std::shared_ptr<const TStyleData>(S);
    }();
}
