#pragma once
// A bevel panel with a background bitmap of its own, built from an image-list image or from the
// background behind it, which it hands to its transparent children.

#include "controls/QOZCustomBevelPanel.h"

class TQOZCustomParentPanel : public TQOZCustomBevelPanel {
    DECLARE_CLASS(TQOZCustomParentPanel, TQOZCustomBevelPanel)
public:
    explicit TQOZCustomParentPanel(TComponent* AOwner);
    ~TQOZCustomParentPanel() override;

    bool QuickDraw() const { return FQuickDraw; }
    void SetQuickDraw(bool Value) { FQuickDraw = Value; }
    bool FDSupport() const { return FFDSupport; }
    void SetFDSupport(bool Value);
    // The own background, or none.
    TBitmap* OwnBack() const { return FBack; }

    virtual void CreateBack(bool Force);

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void GetChange(TObject* Sender) override;
    bool CheckOptimized() override;
    bool GetEmpty() override;
    void GetIMLChange(TObject* Sender) override;
    TBitmap* BackBitmap() override;
    bool BackBitmapCheck() override;
    bool BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word Flags) override;
    TPoint BackMapPoint(const TPoint& Pt) override;
    void BackUpdate() override;
    HPALETTE GetPalette() override;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void FillControl() override;
    void DoForwardBackFX() override;
    void FreeBack();

    bool FQuickDraw = false;
    bool FFDSupport = false;
    TBitmap* FBack = nullptr; // owned
};
