#pragma once
// The library's windowed container: takes its fill and text colours from an active custom VCL
// style where the style elements allow it, and hands transparent children the part of its own
// background behind them, optionally passed through its bitmap effect.

#include "controls/QOZCustomControl.h"

class TQOZCustomPanel : public TQOZCustomControl {
    DECLARE_CLASS(TQOZCustomPanel, TQOZCustomControl)
public:
    explicit TQOZCustomPanel(TComponent* AOwner);

    // Stored with the form; nothing reads it.
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }

    bool UseVCLStyles();
    TColor GetThemedBackgroundColor(TColor Color);
    TColor GetThemedTextColor(TColor Color);
    TColor GetThemedTextDisabledColor(TColor Color);

    TColor GetBackColor() override;
    TBitmap* BackBitmap() override;
    bool BackBitmapCheck() override;
    bool BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word Flags) override;
    TPoint BackMapPoint(const TPoint& Pt) override;

    void Dispatch(TMessage& Message) override;

private:
    bool FLocked = false;
};
