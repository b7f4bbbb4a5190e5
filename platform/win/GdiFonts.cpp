// Fonts: logical fonts, the one table that maps the desktop platform's face names to installed
// families, the pinned fontconfig set, FreeType faces with GDI metrics, the fixed-metric test
// face, and font enumeration.

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "win/GdiInternal.h"

namespace gdi {

namespace {

// The platform's face names and the installed families that stand in for them (metric
// compatible where such a family exists), with a horizontal scale for narrow faces.
struct TFaceMap {
    const char16_t* Name;
    const char* Family;
    double XScale;
    BYTE PitchFamily;
};
// ResolveFace takes the first entry whose name matches and consults this table before looking for
// an installed family. An installed family with one of these names is therefore never chosen for
// that name.
const TFaceMap kFaceMap[] = {
    {u"Segoe UI", "Carlito", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"Calibri", "Carlito", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"Tahoma", "DejaVu Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"Verdana", "DejaVu Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"MS Shell Dlg 2", "DejaVu Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"MS Sans Serif", "Liberation Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"MS Shell Dlg", "Liberation Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"System", "Liberation Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"Arial", "Liberation Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"Helvetica", "Liberation Sans", 1.0, FF_SWISS | VARIABLE_PITCH},
    {u"Arial Narrow", "Liberation Sans", 0.82, FF_SWISS | VARIABLE_PITCH},
    {u"Times New Roman", "Liberation Serif", 1.0, FF_ROMAN | VARIABLE_PITCH},
    {u"Times", "Liberation Serif", 1.0, FF_ROMAN | VARIABLE_PITCH},
    {u"Courier New", "Liberation Mono", 1.0, FF_MODERN | FIXED_PITCH},
    {u"Courier", "Liberation Mono", 1.0, FF_MODERN | FIXED_PITCH},
    {u"Consolas", "Liberation Mono", 1.0, FF_MODERN | FIXED_PITCH},
    {u"Wingdings", "DejaVu Sans", 1.0, FF_DECORATIVE | VARIABLE_PITCH},
    {u"Symbol", "DejaVu Sans", 1.0, FF_DECORATIVE | VARIABLE_PITCH},
    {u"Marlett", "DejaVu Sans", 1.0, FF_DECORATIVE | VARIABLE_PITCH},
};
// A request for this face name skips fontconfig: RealizeFont builds the box face, whose metrics
// follow directly from the em size.
const char16_t kTestFace[] = u"QOZ Test Box";

// Compares a with the NUL-terminated b, lowercasing only ASCII A–Z on both sides, so "ARIAL"
// equals "Arial" while other characters must match exactly. Strings of different length are
// rejected before any character is compared.
bool SameName(const String& a, const char16_t* b) {
    size_t n = std::char_traits<char16_t>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Shared by the matching, opening, enumeration and font-adding paths. These need InitOnce to have
// run first, which RealizeFont, InstalledFaces and AddFontResourceEx do before reaching them.
FT_Library gFt = nullptr;
FcConfig* gFc = nullptr;

// fontconfig and FreeType are set up once per process, with the project's pinned set.
void InitOnce() {
    // std::call_once runs the body once per process. Concurrent first callers wait for it to
    // finish, so no caller sees gFc half set.
    static std::once_flag once;
    std::call_once(once, [] {
        FT_Init_FreeType(&gFt);
        std::string path;
        // The environment variable wins when set and non-empty; an empty value falls through to
        // the default path.
        if (const char* env = std::getenv("QOZ_FONTS_CONF")) path = env;
        if (path.empty()) {
            // The default is fonts/fonts.conf beside this source file, derived from the
            // compile-time __FILE__ path. It only resolves where the sources still sit at that
            // path.
            std::string here = __FILE__;
            path = here.substr(0, here.find_last_of('/') + 1) + "fonts/fonts.conf";
        }
        FcConfig* c = FcConfigCreate();
        // A config is kept only if it both parses and builds its font set. Otherwise the partial
        // config is destroyed before falling back.
        if (c && FcConfigParseAndLoad(c, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) && FcConfigBuildFonts(c)) {
            gFc = c;
        } else {
            if (c) FcConfigDestroy(c);
            gFc = FcInitLoadConfigAndFonts(); // the desktop's own set, when the pinned file is missing
        }
    });
}

// Scans every pattern of the system set and every family name each pattern carries (index k),
// comparing case-insensitively. No set means false. Runs on each RealizeFont cache miss whose name
// is not in kFaceMap.
bool FamilyInstalled(const std::string& fam) {
    FcFontSet* fs = FcConfigGetFonts(gFc, FcSetSystem);
    if (!fs) return false;
    for (int i = 0; i < fs->nfont; ++i) {
        FcChar8* f = nullptr;
        for (int k = 0; FcPatternGetString(fs->fonts[i], FC_FAMILY, k, &f) == FcResultMatch; ++k)
            if (strcasecmp(reinterpret_cast<const char*>(f), fam.c_str()) == 0) return true;
    }
    return false;
}

// What fontconfig actually matched: the file and face index to open, whether that face is already
// bold or italic (so only the missing style is synthesised), and the family it belongs to.
struct TFaceFile {
    std::string File;
    int Index = 0;
    bool Bold = false, Italic = false;
    std::string Family;
};

// Builds a pattern for the family, weight, slant and scalability, applies config and default
// substitutions, then asks for the best match. The result can be a different family. If nothing
// matches, File stays empty and RealizeFont proceeds without a FreeType face.
TFaceFile MatchFile(const std::string& family, bool bold, bool italic) {
    TFaceFile r;
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(gFc, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res;
    FcPattern* m = FcFontMatch(gFc, p, &res);
    if (m) {
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        int idx = 0, weight = 0, slant = 0;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) r.File = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch) r.Family = reinterpret_cast<const char*>(fam);
        FcPatternGetInteger(m, FC_INDEX, 0, &idx);
        FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(m, FC_SLANT, 0, &slant);
        r.Index = idx;
        // Demibold or heavier counts as bold, and any slant other than roman (italic or oblique)
        // counts as italic. RealizeFont compares these with the request to choose synthesis.
        r.Bold = weight >= FC_WEIGHT_DEMIBOLD;
        r.Italic = slant != FC_SLANT_ROMAN;
        FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
    return r;
}

// Each (file, index) pair is opened once and its FT_Face kept for the process, failures cached as
// null so a bad file is not retried. The heap map is never freed, so faces stay valid during
// static destruction. Only RealizeFont calls this, under its lock.
FT_Face OpenFace(const TFaceFile& f) {
    static auto& faces = *new std::map<std::pair<std::string, int>, FT_Face>;
    auto key = std::make_pair(f.File, f.Index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(gFt, f.File.c_str(), f.Index, &face) != 0) face = nullptr;
    faces[key] = face;
    return face;
}

// The fixed-metric test face: every glyph a box 1/2 em wide from the ascent (4/5 em) to the
// descent (1/5 em); the space is empty.
cairo_status_t BoxInit(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* e) {
    e->ascent = 0.8;
    e->descent = 0.2;
    e->height = 1.0;
    e->max_x_advance = 0.5;
    e->max_y_advance = 0;
    return CAIRO_STATUS_SUCCESS;
}
// Every glyph advances half an em. Space, no-break space and tab stay empty; every other code,
// control characters included, is a filled box from y = -0.8 (the ascent) down to +0.2 (the
// descent).
cairo_status_t BoxRender(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr, cairo_text_extents_t* e) {
    e->x_advance = 0.5;
    if (glyph != ' ' && glyph != 0xA0 && glyph != '\t') {
        cairo_rectangle(cr, 0, -0.8, 0.5, 1.0);
        cairo_fill(cr);
    }
    return CAIRO_STATUS_SUCCESS;
}
// The glyph index is the code point itself, which is why Glyph uses c directly as the index for
// the test face.
cairo_status_t BoxUnicode(cairo_scaled_font_t*, unsigned long u, unsigned long* g) {
    *g = u;
    return CAIRO_STATUS_SUCCESS;
}
// One user font face is shared by every test-face font; it is built on first use and never
// released.
cairo_font_face_t* BoxFace() {
    static cairo_font_face_t* f = [] {
        cairo_font_face_t* ff = cairo_user_font_face_create();
        cairo_user_font_face_set_init_func(ff, BoxInit);
        cairo_user_font_face_set_render_glyph_func(ff, BoxRender);
        cairo_user_font_face_set_unicode_to_glyph_func(ff, BoxUnicode);
        return ff;
    }();
    return f;
}

// Cache key: the raw bytes of every LOGFONT field before the face name, then the name with ASCII
// letters lowercased, two bytes per character up to the first NUL. "Arial" and "ARIAL" with equal
// fields share one realised font; a different height, weight or quality gives a new one.
std::string LogicalKey(const LOGFONT& lf) {
    std::string k(reinterpret_cast<const char*>(&lf), offsetof(LOGFONT, lfFaceName));
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) {
        char16_t c = lf.lfFaceName[i];
        if (c >= 'A' && c <= 'Z') c = char16_t(c + 32);
        k += char(c & 0xFF), k += char(c >> 8);
    }
    return k;
}

} // namespace

// Two scaled fonts per realised font. Slot 0 uses grey antialiasing; slot 1 has none and is used
// when the caller asks for aliased text or the LOGFONT asked for NONANTIALIASED_QUALITY. Each is
// built on first use and then reused.
cairo_scaled_font_t* TFontImpl::ScaledFont(bool aliased) {
    int slot = aliased || !Antialias ? 1 : 0;
    if (Scaled[slot]) return Scaled[slot];
    cairo_matrix_t fm, ctm;
    // The x scale is Ppem*XScale and the y scale Ppem; for example Ppem 20 with XScale 0.82 gives
    // 16.4 by 20 pixels per em.
    cairo_matrix_init_scale(&fm, Ppem * XScale, Ppem);
    if (Angle != 0) {
        cairo_matrix_t rot;
        // Angle is counterclockwise in radians. Cairo's y axis points down, so the rotation is
        // negated to turn text counterclockwise on screen.
        cairo_matrix_init_rotate(&rot, -Angle);
        cairo_matrix_multiply(&fm, &fm, &rot);
    }
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, slot ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    Scaled[slot] = cairo_scaled_font_create(static_cast<cairo_font_face_t*>(FontFace), &fm, &ctm, o);
    cairo_font_options_destroy(o);
    return Scaled[slot];
}

// Results are cached: code points below 256 in the fixed Low array (LowDone marks filled entries),
// others in High. Each character is measured once per font.
const TFontImpl::TGlyph& TFontImpl::Glyph(char32_t c) {
    if (c < 256 && LowDone[c]) return Low[c];
    if (c >= 256) {
        auto it = High.find(c);
        if (it != High.end()) return it->second;
    }
    TGlyph g;
    // In the test face every advance is half the horizontally scaled em, rounded; for example Ppem
    // 16 with XScale 1 gives 8.
    if (TestFace) {
        g.Index = c;
        g.Advance = int(std::lround(Ppem * XScale * 0.5));
    } else {
        FT_Face face = static_cast<FT_Face>(FtFace);
        g.Index = face ? FT_Get_Char_Index(face, c) : 0;
        // Symbol fonts map their characters into the private use area.
        if (!g.Index && face && c < 256) g.Index = FT_Get_Char_Index(face, 0xF000 + c);
        // When this face lacks the character (index 0), printable characters borrow the fallback
        // font's glyph record. Slot 1 marks that the index belongs to Fallback, which
        // GetCharABCWidths uses to choose which font to measure. Characters below 32 are never
        // borrowed.
        if (!g.Index && Fallback && c >= 32) {
            const TGlyph& fb = Fallback->Glyph(c);
            if (fb.Index) {
                g = fb;
                g.Slot = 1;
            }
        }
        // Only glyphs of this face are measured here, including index 0 for a missing glyph. The
        // advance is cairo's hinted x advance rounded to whole pixels.
        if (g.Slot == 0) {
            cairo_glyph_t cg{g.Index, 0, 0};
            cairo_text_extents_t e;
            // Advances are measured unrotated so that layout along the baseline stays integral.
            double a = Angle;
            Angle = 0;
            cairo_scaled_font_t* sf = nullptr;
            // For a rotated font, a temporary unrotated scaled font of the same size is built and
            // destroyed for each measured glyph; its cached Scaled slots stay rotated.
            if (a != 0) {
                cairo_matrix_t fm, ctm;
                cairo_matrix_init_scale(&fm, Ppem * XScale, Ppem);
                cairo_matrix_init_identity(&ctm);
                cairo_font_options_t* o = cairo_font_options_create();
                cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
                sf = cairo_scaled_font_create(static_cast<cairo_font_face_t*>(FontFace), &fm, &ctm, o);
                cairo_font_options_destroy(o);
                cairo_scaled_font_glyph_extents(sf, &cg, 1, &e);
                cairo_scaled_font_destroy(sf);
            } else {
                cairo_scaled_font_glyph_extents(ScaledFont(false), &cg, 1, &e);
            }
            Angle = a;
            g.Advance = int(std::lround(e.x_advance));
        }
    }
    // Control characters have no width, as with the platform's fonts.
    if (c < 32 && c != '\t') g.Advance = 0;
    if (c < 256) {
        Low[c] = g;
        LowDone[c] = true;
        return Low[c];
    }
    return High[c] = g;
}

// Resolution order: the fixed table, then an installed family with exactly the requested name,
// then a default picked from lfPitchAndFamily. Table hits and defaults set pitchFamily; an
// installed-name hit leaves it 0.
static void ResolveFace(const LOGFONT& lf, std::string& family, double& xscale, BYTE& pitchFamily) {
    String name(lf.lfFaceName);
    xscale = 1.0;
    pitchFamily = 0;
    for (const TFaceMap& m : kFaceMap)
        if (SameName(name, m.Name)) {
            family = m.Family;
            xscale = m.XScale;
            pitchFamily = m.PitchFamily;
            return;
        }
    if (!name.empty() && FamilyInstalled(UTF8Encode(name))) {
        family = UTF8Encode(name);
        return;
    }
    // No such face: choose by the requested pitch and family, as the font mapper does.
    BYTE fam = lf.lfPitchAndFamily & 0xF0, pitch = lf.lfPitchAndFamily & 3;
    // Example: lfPitchAndFamily FF_ROMAN|VARIABLE_PITCH (0x12) gives fam 0x10 and pitch 2, so
    // Liberation Serif. An empty name with 0 falls through to Liberation Sans.
    if (pitch == FIXED_PITCH || fam == FF_MODERN) family = "Liberation Mono", pitchFamily = FF_MODERN | FIXED_PITCH;
    else if (fam == FF_ROMAN) family = "Liberation Serif", pitchFamily = FF_ROMAN | VARIABLE_PITCH;
    else family = "Liberation Sans", pitchFamily = FF_SWISS | VARIABLE_PITCH;
}

// Turns a LOGFONT into a TFontImpl that lives for the process and is cached by LogicalKey, so
// equal requests get the same pointer. Steps: the test face shortcut, or else resolve the family,
// match a file, open it, derive pixel metrics from the OS/2 and hhea tables, wrap it in a cairo
// face with synthesis, cache it, and realise the fallback.
TFontImpl* RealizeFont(const LOGFONT& lf) {
    InitOnce();
    static std::recursive_mutex lock; // the fallback font is realised from inside
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Realised fonts live as long as the process; the map is never destroyed so that they
    // stay reachable.
    static auto& cache = *new std::map<std::string, TFontImpl*>;
    std::string key = LogicalKey(lf);
    {
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
    }
    auto* f = new TFontImpl;
    // A weight of 0 means FW_NORMAL. FW_SEMIBOLD (600) or more asks fontconfig for a bold file.
    f->Weight = lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL;
    f->Italic = lf.lfItalic != 0;
    f->Antialias = lf.lfQuality != NONANTIALIASED_QUALITY;
    // lfEscapement is in tenths of a degree; 900 becomes 90 degrees, or π/2 radians.
    f->Angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
    bool bold = f->Weight >= FW_SEMIBOLD;
    if (SameName(String(lf.lfFaceName), kTestFace)) {
        f->TestFace = true;
        f->Family = kTestFace;
        // For the test face the height's magnitude is the em either way, and 0 gives 16. Example:
        // -20 gives Ppem 20, Ascent 16, Descent 4, AveWidth 10.
        f->Ppem = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight : 16;
        f->Ascent = int(std::lround(f->Ppem * 0.8));
        f->Descent = f->Ppem - f->Ascent;
        f->AveWidth = f->MaxWidth = int(std::lround(f->Ppem * 0.5));
        // A requested width rescales horizontally: lfWidth 5 against AveWidth 10 gives XScale 0.5,
        // and both widths are then recomputed to 5.
        if (lf.lfWidth > 0 && f->AveWidth > 0) f->XScale = double(lf.lfWidth) / f->AveWidth;
        f->AveWidth = f->MaxWidth = int(std::lround(f->Ppem * 0.5 * f->XScale));
        f->FixedPitch = true;
        f->FamilyBits = FF_MODERN;
        f->UnitsPerEm = 1000;
        f->UnderlinePos = f->Descent; // just below the boxes, where tests can see it
        f->UnderlineSize = std::max(1, f->Ppem / 16);
        // Stored negative, above the baseline, like the computed fonts; for Ppem 20 it is -16/3,
        // which is -5 in integer division.
        f->StrikePos = -f->Ascent / 3;
        f->StrikeSize = f->UnderlineSize;
        f->FontFace = BoxFace();
        cache[key] = f;
        return f;
    }
    std::string family;
    double xscale;
    BYTE pf;
    ResolveFace(lf, family, xscale, pf);
    TFaceFile file = MatchFile(family, bold, f->Italic);
    FT_Face face = file.File.empty() ? nullptr : OpenFace(file);
    f->Family = UTF8Decode(file.Family.empty() ? family : file.Family);
    f->FamilyBits = BYTE(pf & 0xF0);
    f->FtFace = face;
    // Without a face, fixed proportions of a 2048-unit em are used: ascent 0.9 em, descent 0.2 em,
    // average width half an em.
    double upem = face ? face->units_per_EM : 2048;
    double winAsc = upem * 0.9, winDesc = upem * 0.2, lineGap = 0, avg = upem * 0.5;
    double ulPos = -upem * 0.1, ulSize = upem * 0.05, stPos = upem * 0.26, stSize = upem * 0.05;
    if (face) {
        // The OS/2 win ascent and descent define the cell. Faces without that table use FreeType's
        // ascender and negated descender, and keep the default strikeout values.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            winAsc = os2->usWinAscent;
            winDesc = os2->usWinDescent;
            avg = os2->xAvgCharWidth;
            stPos = os2->yStrikeoutPosition;
            stSize = os2->yStrikeoutSize;
        } else {
            winAsc = face->ascender;
            winDesc = -face->descender;
        }
        if (auto* hh = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
            lineGap = std::max(0.0, double(hh->Ascender - hh->Descender + hh->Line_Gap) - (winAsc + winDesc));
        ulPos = face->underline_position;
        ulSize = face->underline_thickness;
        f->FixedPitch = FT_IS_FIXED_WIDTH(face);
    }
    f->UnitsPerEm = int(upem);
    // Negative heights give the em size, positive ones the cell (ascent + descent).
    if (lf.lfHeight < 0) f->Ppem = -lf.lfHeight;
    else if (lf.lfHeight > 0) f->Ppem = std::max(1, int(std::lround(lf.lfHeight * upem / (winAsc + winDesc))));
    else f->Ppem = 12;
    double s = f->Ppem / upem;
    f->Ascent = int(std::lround(winAsc * s));
    f->Descent = int(std::lround(winDesc * s));
    // Ascent and descent are rounded separately and can miss the requested cell, so the descent
    // absorbs the difference. Continuing the example: s = 21/2048, ascent round(19.01) = 19,
    // descent round(4.45) = 4, total 23, so Descent becomes 5.
    if (lf.lfHeight > 0 && f->Ascent + f->Descent != lf.lfHeight) f->Descent = lf.lfHeight - f->Ascent;
    // Internal leading is the cell minus the em; in the example 24 - 21 = 3.
    f->IntLeading = f->Ascent + f->Descent - f->Ppem;
    f->ExtLeading = int(std::lround(lineGap * s));
    f->XScale = xscale;
    // A requested average width overrides the table's scale: XScale = lfWidth / (average width in
    // pixels), so AveWidth rounds back to lfWidth.
    if (lf.lfWidth > 0 && avg > 0) f->XScale = lf.lfWidth / (avg * s);
    f->AveWidth = int(std::lround(avg * s * f->XScale));
    f->MaxWidth = face ? int(std::lround((face->bbox.xMax - face->bbox.xMin) * s * f->XScale)) : f->AveWidth * 2;
    // FreeType's underline position is negative below the baseline; it is flipped into a positive
    // pixel offset below. Strikeout is stored negative, above the baseline. All four values are at
    // least one pixel.
    f->UnderlinePos = std::max(1, int(std::lround(-ulPos * s)));
    f->UnderlineSize = std::max(1, int(std::lround(ulSize * s)));
    f->StrikePos = -std::max(1, int(std::lround(stPos * s)));
    f->StrikeSize = std::max(1, int(std::lround(stSize * s)));
    int synth = 0;
    // Cairo synthesises bold or oblique only when the request wants it and the matched file lacks
    // it.
    if (bold && !file.Bold) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (f->Italic && !file.Italic) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (face) {
        // The cairo face wraps the cached FT_Face with no load flags. Without a face, cairo's toy
        // "sans" face is used so drawing still has a face.
        cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
        if (synth) cairo_ft_font_face_set_synthesize(cf, unsigned(synth));
        f->FontFace = cf;
    } else {
        f->FontFace = cairo_toy_font_face_create("sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    }
    f->Synth = synth;
    cache[key] = f;
    // Characters the face lacks come from the widest-coverage family of the set.
    if (family != "DejaVu Sans") {
        LOGFONT fb = lf;
        const char16_t* n = u"DejaVu Sans";
        std::fill(std::begin(fb.lfFaceName), std::end(fb.lfFaceName), 0);
        for (int i = 0; n[i]; ++i) fb.lfFaceName[i] = n[i];
        fb.lfHeight = -f->Ppem;
        fb.lfWidth = 0;
        f->Fallback = RealizeFont(fb);
    }
    return f;
}

// Realises on first use and stores the result in the object, so later calls skip the key lookup; a
// null object gives null.
TFontImpl* RealizeFont(TFontObj* o) {
    if (!o) return nullptr;
    if (!o->Impl) o->Impl = RealizeFont(o->Lf);
    return o->Impl;
}

} // namespace gdi

using namespace gdi;

// Copies the LOGFONT and forces its face name to end in NUL. Nothing is realised until the font is
// first measured.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    auto* f = new TFontObj;
    f->Lf = *lf;
    f->Lf.lfFaceName[LF_FACESIZE - 1] = 0;
    RegisterObj(f);
    return reinterpret_cast<HFONT>(static_cast<TObj*>(f));
}

HFONT CreateFont(int h, int w, int esc, int orient, int weight, DWORD italic, DWORD underline,
                 DWORD strike, DWORD charset, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch, LPCWSTR face) {
    LOGFONT lf;
    lf.lfHeight = h;
    lf.lfWidth = w;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strike);
    lf.lfCharSet = BYTE(charset);
    lf.lfOutPrecision = BYTE(outPrec);
    lf.lfClipPrecision = BYTE(clipPrec);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch);
    // Copies at most LF_FACESIZE - 1 characters of face.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
}

// Sizes come from the realised font. Underline, strikeout and charset echo the LOGFONT, with
// DEFAULT_CHARSET reported as ANSI_CHARSET.
static void FillMetrics(TFontImpl* f, const LOGFONT& lf, TEXTMETRIC& tm) {
    tm = TEXTMETRIC{};
    tm.tmAscent = f->Ascent;
    tm.tmDescent = f->Descent;
    tm.tmHeight = f->Ascent + f->Descent;
    tm.tmInternalLeading = f->IntLeading;
    tm.tmExternalLeading = f->ExtLeading;
    tm.tmAveCharWidth = f->AveWidth;
    tm.tmMaxCharWidth = f->MaxWidth;
    tm.tmWeight = f->Weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f->Italic ? 255 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
    // The low bit set means a variable pitch, as on the platform.
    tm.tmPitchAndFamily = BYTE(f->FamilyBits | TMPF_TRUETYPE | TMPF_VECTOR | (f->FixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : lf.lfCharSet;
}

// Null when the handle names no DC; otherwise the DC's selected font is realised, or fetched from
// the object.
static TFontImpl* DCFont(HDC h, TDC*& dc) {
    dc = DCOf(h);
    if (!dc) return nullptr;
    return RealizeFont(dc->S.Font);
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    TDC* dc;
    TFontImpl* f = DCFont(h, dc);
    if (!f || !tm) return FALSE;
    FillMetrics(f, dc->S.Font->Lf, *tm);
    return TRUE;
}

UINT GetOutlineTextMetrics(HDC h, UINT cb, OUTLINETEXTMETRIC* o) {
    TDC* dc;
    TFontImpl* f = DCFont(h, dc);
    if (!f) return 0;
    // A null buffer is the size query; a buffer smaller than the structure gives 0.
    if (!o) return sizeof(OUTLINETEXTMETRIC);
    if (cb < sizeof(OUTLINETEXTMETRIC)) return 0;
    *o = OUTLINETEXTMETRIC{};
    FillMetrics(f, dc->S.Font->Lf, o->otmTextMetrics);
    o->otmEMSquare = UINT(f->UnitsPerEm);
    o->otmAscent = f->Ascent;
    // Signs differ from TEXTMETRIC here: descent is negative, the underscore position negative
    // (below the baseline), and the strikeout position positive (above).
    o->otmDescent = -f->Descent;
    o->otmLineGap = UINT(f->ExtLeading);
    o->otmItalicAngle = f->Italic ? -120 : 0;
    o->otmsUnderscorePosition = -f->UnderlinePos;
    o->otmsUnderscoreSize = f->UnderlineSize;
    o->otmsStrikeoutPosition = -f->StrikePos;
    o->otmsStrikeoutSize = f->StrikeSize;
    o->otmrcFontBox = {0, f->Ascent, f->MaxWidth, -f->Descent};
    // x-height is taken as half the em, and cap height as the ascent less internal leading.
    o->otmsXHeight = UINT(f->Ppem / 2);
    o->otmsCapEmHeight = UINT(f->Ascent - f->IntLeading);
    return sizeof(OUTLINETEXTMETRIC);
}

BOOL GetCharWidth32(HDC h, UINT first, UINT last, INT* out) {
    TDC* dc;
    TFontImpl* f = DCFont(h, dc);
    if (!f || !out || last < first) return FALSE;
    // out must hold last - first + 1 entries.
    for (UINT c = first; c <= last; ++c) out[c - first] = f->Glyph(c).Advance;
    return TRUE;
}

BOOL GetCharWidth(HDC h, UINT first, UINT last, INT* out) { return GetCharWidth32(h, first, last, out); }

// A is the floor of the left bearing, B the ink width rounded out to whole pixels (at least 1),
// and C the rest of the advance, so A + B + C equals the advance. Example: bearing 0.6, width 5.2,
// advance 7 gives A 0, B ceil(5.8) = 6, C 1.
BOOL GetCharABCWidths(HDC h, UINT first, UINT last, ABC* out) {
    TDC* dc;
    TFontImpl* f = DCFont(h, dc);
    if (!f || !out || last < first) return FALSE;
    for (UINT c = first; c <= last; ++c) {
        const auto& g = f->Glyph(c);
        ABC& a = out[c - first];
        if (f->TestFace) {
            a = ABC{0, UINT(g.Advance), 0};
            continue;
        }
        TFontImpl* src = g.Slot ? f->Fallback : f;
        cairo_glyph_t cg{g.Index, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(src->ScaledFont(false), &cg, 1, &e);
        // Glyphs with no ink, such as spaces or missing glyphs, put the whole advance, clamped at
        // zero, into B.
        if (e.width <= 0) {
            a = ABC{0, UINT(std::max(g.Advance, 0)), 0};
            if (!g.Advance) a.abcB = 0;
            continue;
        }
        a.abcA = int(std::floor(e.x_bearing));
        a.abcB = UINT(std::max(1, int(std::ceil(e.x_bearing + e.width)) - a.abcA));
        a.abcC = g.Advance - a.abcA - int(a.abcB);
    }
    return TRUE;
}

// The requested face name is preferred; only an empty name is replaced by the realised family. A
// null buffer returns the needed size including the terminator. Otherwise up to c - 1 characters
// are copied, NUL-terminated, and their count returned.
int GetTextFace(HDC h, int c, LPWSTR name) {
    TDC* dc = DCOf(h);
    if (!dc || !dc->S.Font) return 0;
    String face(dc->S.Font->Lf.lfFaceName);
    if (face.empty()) face = RealizeFont(dc->S.Font)->Family;
    if (!name) return int(face.size() + 1);
    if (c <= 0) return 0;
    int n = std::min<int>(c - 1, int(face.size()));
    std::copy(face.begin(), face.begin() + n, name);
    name[n] = 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Enumeration of the installed families (all scalable).

namespace {
struct TFaceStyle {
    String Family, Style;
    int Weight;
    bool Italic;
    bool Fixed;
};

// Collects scalable fonts from the system set, keeping the first of any duplicate family and style
// pair. It then sorts by family, weight, and upright before italic, so each family starts with its
// lightest upright style.
std::vector<TFaceStyle> InstalledFaces() {
    InitOnce();
    std::vector<TFaceStyle> out;
    FcFontSet* fs = FcConfigGetFonts(gFc, FcSetSystem);
    if (!fs) return out;
    std::set<std::pair<String, String>> seen;
    for (int i = 0; i < fs->nfont; ++i) {
        FcChar8 *fam = nullptr, *style = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
        FcBool scalable = FcTrue;
        if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
        FcPatternGetBool(fs->fonts[i], FC_SCALABLE, 0, &scalable);
        if (!scalable) continue;
        FcPatternGetString(fs->fonts[i], FC_STYLE, 0, &style);
        FcPatternGetInteger(fs->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(fs->fonts[i], FC_SLANT, 0, &slant);
        FcPatternGetInteger(fs->fonts[i], FC_SPACING, 0, &spacing);
        TFaceStyle f;
        f.Family = UTF8Decode(reinterpret_cast<const char*>(fam));
        f.Style = style ? UTF8Decode(reinterpret_cast<const char*>(style)) : u"Regular";
        if (!seen.insert({f.Family, f.Style}).second) continue;
        // fontconfig weights collapse to three GDI values: bold or heavier gives 700, demibold
        // 600, anything lighter 400.
        f.Weight = weight >= FC_WEIGHT_BOLD ? int(FW_BOLD) : weight >= FC_WEIGHT_DEMIBOLD ? int(FW_SEMIBOLD) : int(FW_NORMAL);
        f.Italic = slant != FC_SLANT_ROMAN;
        f.Fixed = spacing == FC_MONO;
        out.push_back(f);
    }
    std::sort(out.begin(), out.end(), [](const TFaceStyle& a, const TFaceStyle& b) {
        return a.Family != b.Family ? a.Family < b.Family : (a.Weight != b.Weight ? a.Weight < b.Weight : a.Italic < b.Italic);
    });
    return out;
}

// An empty family means every family. Without allStyles only each family's first sorted entry goes
// to the callback. Returns the callback's last result, or 1 when nothing was passed; a zero result
// stops enumeration.
int Enumerate(const String& family, bool allStyles, FONTENUMPROC proc, LPARAM lp) {
    if (!proc) return 0;
    int last = 1;
    String prev;
    bool any = false;
    for (const TFaceStyle& f : InstalledFaces()) {
        if (!family.empty() && !SameName(f.Family, family.c_str())) continue;
        // Skipping on equal prev works because the sort keeps each family's entries together.
        if (!allStyles && any && f.Family == prev) continue;
        any = true;
        prev = f.Family;
        ENUMLOGFONTEX elf;
        LOGFONT& lf = elf.elfLogFont;
        for (size_t i = 0; i < f.Family.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = f.Family[i];
        String full = f.Family + u" " + f.Style;
        for (size_t i = 0; i < full.size() && i < 63; ++i) elf.elfFullName[i] = full[i];
        for (size_t i = 0; i < f.Style.size() && i < 31; ++i) elf.elfStyle[i] = f.Style[i];
        const char16_t* script = u"Western";
        for (size_t i = 0; script[i]; ++i) elf.elfScript[i] = script[i];
        // Each entry is realised at a 16-pixel cell, so the callback's metrics are for that size
        // and the font stays cached.
        lf.lfHeight = 16;
        lf.lfWeight = f.Weight;
        lf.lfItalic = f.Italic ? 1 : 0;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfOutPrecision = OUT_TT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        // Pitch and family come only from fontconfig spacing: mono becomes fixed modern,
        // everything else variable swiss.
        lf.lfPitchAndFamily = BYTE((f.Fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS));
        NEWTEXTMETRICEX ntm;
        NEWTEXTMETRIC& tm = ntm.ntmTm;
        TFontImpl* impl = RealizeFont(lf);
        FillMetrics(impl, lf, tm);
        ntm.ntmFontSig.fsCsb[0] = 1; // Latin 1
        tm.ntmFlags = (f.Italic ? DWORD(NTM_ITALIC) : 0u) | (f.Weight >= FW_BOLD ? DWORD(NTM_BOLD) : 0u) |
                      (!f.Italic && f.Weight < FW_BOLD ? DWORD(NTM_REGULAR) : 0u);
        tm.ntmSizeEM = UINT(impl->UnitsPerEm);
        tm.ntmCellHeight = UINT(impl->Ascent + impl->Descent);
        tm.ntmAvgWidth = UINT(impl->AveWidth);
        last = proc(&elf.elfLogFont, &ntm.ntmTm, TRUETYPE_FONTTYPE, lp);
        if (!last) break;
    }
    return last;
}
} // namespace

// With a face name every style of that family is listed; without one, one entry per family.
int EnumFonts(HDC, LPCWSTR face, FONTENUMPROC proc, LPARAM lp) {
    return Enumerate(face ? String(face) : String(), face != nullptr, proc, lp);
}

int EnumFontFamilies(HDC hdc, LPCWSTR face, FONTENUMPROC proc, LPARAM lp) { return EnumFonts(hdc, face, proc, lp); }

// The name comes from the LOGFONT; an empty name lists one entry per family.
int EnumFontFamiliesEx(HDC, LOGFONT* lf, FONTENUMPROC proc, LPARAM lp, DWORD) {
    String face = lf ? String(lf->lfFaceName) : String();
    return Enumerate(face, !face.empty(), proc, lp);
}

// Adds the file to the shared config's application set and returns 1 on success. Fonts already
// realised keep their cached match.
int AddFontResourceEx(LPCWSTR name, DWORD, void*) {
    if (!name) return 0;
    InitOnce();
    std::string file = UTF8Encode(String(name));
    return FcConfigAppFontAddFile(gFc, reinterpret_cast<const FcChar8*>(file.c_str())) ? 1 : 0;
}
