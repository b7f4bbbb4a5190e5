#pragma once
// A panel framed by its own bevel, painted by the control or, in the bevel's window mode, drawn
// as the window's border. A flat bevel panel shows its bevel only while focused or hovered.

#include "controls/QOZCustomPanel.h"

class TQOZBevel;

class TQOZCustomBevelPanel : public TQOZCustomPanel {
    DECLARE_CLASS(TQOZCustomBevelPanel, TQOZCustomPanel)
public:
    explicit TQOZCustomBevelPanel(TComponent* AOwner);
    ~TQOZCustomBevelPanel() override;

    TQOZBevel* Bevel() const { return FBevel; }
    void SetBevel(TQOZBevel* Value);
    bool NoHandleUpdate() const { return FNoHandleUpdate; }
    void SetNoHandleUpdate(bool Value) { FNoHandleUpdate = Value; }

    virtual void BeveledRect(TRect& Rect);
    virtual TClass GetBevelClass();
    Integer BevelExt();
    Integer DblBevelExt() { return 2 * BevelExt(); }

    TQOZBevel* GetBevel() override;
    bool GetEmpty() override;
    void GetSizeRect(TRect& Rect) override;
    void GetChange(TObject* Sender) override;
    void AdjustClientRect(TRect& Rect) override;
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseEnter() override;
    void MouseExit() override;
    void DoEnter() override;
    void DoExit() override;
    void DoThemeChanged() override;
    void RestoreBorderFront() override;
    void RestoreBorderBack() override;

private:
    // The background under one border strip: the container's picture, a solid fill, or nothing
    // when themed.
    void RepBack(const TRect& R);

    TQOZBevel* FBevel = nullptr; // owned
    bool FNoHandleUpdate = false;
};
