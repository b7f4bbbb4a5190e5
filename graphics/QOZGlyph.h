#pragma once
// The glyph holder of buttons: a single image or a strip of up to five images, one per button
// state, from which it hands out (and keeps) one bitmap per state, deriving the missing ones.
// It draws itself with a caption and remembers where glyph and text went.
#include "graphics/QOZButtonBase.h"
#include "graphics/QOZGraph.h"
#include "vcl/Graphics.h"

class TQOZ3DCaption;
class TQOZGlyphTextLayout;

enum TQOZGlyphStyle : Byte { gsStandard, gsExplorer };
REGISTER_ENUM(TQOZGlyphStyle, gsStandard, gsExplorer)
using TQOZNumGlyphs = Byte; // 0..5; the glyph keeps 1..5

// Lets the owner supply the master bitmap itself; Handled true keeps what it put there.
using TQOZGlyphGetBitmapEvent = TEvent<TObject*, TBitmap*, bool&>;

class TQOZGlyph : public TObject {
    DECLARE_CLASS(TQOZGlyph, TObject)
public:
    TQOZGlyph();
    ~TQOZGlyph() override;

    TBitmap* Glyph() const { return FGlyph; }
    void SetGlyph(TBitmap* Value);
    TQOZNumGlyphs NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TQOZNumGlyphs Value);
    TQOZGlyphStyle Style() const { return FStyle; }
    void SetStyle(TQOZGlyphStyle Value);
    const TRect& DrawnRect() const { return FDrawnRect; }
    const TRect& GlyphRect() const { return FGlyphRect; }
    const TRect& TextRect() const { return FTextRect; }

    // The state's bitmap, made on first request; owned by the glyph and valid until it changes.
    TBitmap* GetCachedBitmap(TQOZButtonState State);
    // Target takes a copy of the state's bitmap; without one it stays as it is.
    void GetStateBitmap(TQOZButtonState State, TBitmap* Target);
    void ClearCache();

    void DrawButtonGlyphAndText(TCanvas* Canvas, const String& Text, TQOZ3DCaption* Caption, const TRect& R,
                                TQOZButtonState State, TQOZGlyphTextLayout* Layout, TQOZDrawTextStyles Flags,
                                bool MultiLine, Integer BiDiFlags);
    void CalcGlyphAndTextRect(TCanvas* Canvas, const String& Text, TQOZ3DCaption* Caption, const TRect& R,
                              TQOZButtonState State, TQOZGlyphTextLayout* Layout, TQOZDrawTextStyles Flags,
                              bool MultiLine, Integer BiDiFlags, TRect& Out);

    TNotifyEvent OnChange;
    TQOZGlyphGetBitmapEvent OnGetBitmap;

private:
    void GlyphChanged(TObject* Sender);
    void Changed(bool AGuessGlyphNum);
    void UpdateMaster();
    void GuessGlyphNumber();
    TBitmap* CreateBitmap(TQOZButtonState State);

    TBitmap* FMaster = nullptr;
    TBitmap* FGlyph = nullptr;
    TQOZNumGlyphs FNumGlyphs = 1;
    TQOZGlyphStyle FStyle = gsStandard;
    TBitmap* FCache[9] = {};
    TRect FDrawnRect;
    TRect FGlyphRect;
    TRect FTextRect;
};
