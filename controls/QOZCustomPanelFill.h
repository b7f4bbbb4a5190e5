/*
 * Declares a parent panel that owns a caption effect object and a fill object and builds its
 * painting, caption drawing and background rebuilding on TQOZCustomParentPanel. The parent
 * rebuilds its own background bitmap on change notices, on loading and on WM_SIZE, and this class
 * overrides CreateBack, GetChange, Loaded and Dispatch to join that path. It also overrides
 * painting, mouse enter and exit, and resizing.
 */
#pragma once
// A parent panel whose background is its fill object passed through its bitmap effect, with a
// caption drawn with 3D and rotation effects.

#include "controls/QOZCustomParentPanel.h"
#include "graphics/QOZGraph.h"

class TQOZFxCaption;
class TQOZFillObject;

class TQOZCustomPanelFill : public TQOZCustomParentPanel {
    DECLARE_CLASS(TQOZCustomPanelFill, TQOZCustomParentPanel)
public:
    explicit TQOZCustomPanelFill(TComponent* AOwner);
    ~TQOZCustomPanelFill() override;

    TQOZAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TQOZAlignment Value);
    TQOZFxCaption* FontFX() const { return FFontFx; }
    void SetFontFX(TQOZFxCaption* Value);
    TQOZFillObject* FillObject() const { return FFillObject; }
    void SetFillObject(TQOZFillObject* Value);
    bool TransparentBorder() const { return FTransparentBorder; }
    void SetTransparentBorder(bool Value);

    // Virtual so a descendant can replace the caption drawing; Rect is the area the caption is
    // placed in and Alignment its placement inside it.
    virtual void DrawCaption(const TRect& Rect, TQOZAlignment Alignment);
    void CreateBack(bool Force) override;

    void Loaded() override;
    void GetChange(TObject* Sender) override;
    TQOZ3DCaption* GetFont3D() override;
    TQOZFillObject* GetFillObject() override;
    bool GetEmpty() override;
    void GetIMLChange(TObject* Sender) override;
    HPALETTE GetPalette() override;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseEnter() override;
    void MouseExit() override;
    void Resize() override;

private:
    // Starts centred until SetAlignment changes it.
    TQOZAlignment FAlignment = agCenter;
    TQOZFxCaption* FFontFx = nullptr;     // owned
    TQOZFillObject* FFillObject = nullptr; // owned
    bool FTransparentBorder = false;
};
