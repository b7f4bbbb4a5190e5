// Fonts: logical fonts, the face-name table, fontconfig and FreeType faces, metrics.

#include "win/GdiInternal.h"

using namespace gdi;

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
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
}
