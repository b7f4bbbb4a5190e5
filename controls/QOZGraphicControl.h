#pragma once
// A graphic control with a bevel round its client area.

#include "controls/QOZBaseGraphicControl.h"

class TQOZBevel;

class TQOZGraphicControl : public TQOZBaseGraphicControl {
    DECLARE_CLASS(TQOZGraphicControl, TQOZBaseGraphicControl)
public:
    explicit TQOZGraphicControl(TComponent* AOwner);
    ~TQOZGraphicControl() override;

    TQOZBevel* Bevel() const { return FBevel; }
    void SetBevel(TQOZBevel* Value);
    Integer BevelExt();
    Integer DblBevelExt() { return 2 * BevelExt(); }

protected:
    // Descendants answer a bevel class of their own, and since a constructor cannot reach an
    // override, call CreateBevel from their own constructor to get it.
    virtual TClass GetBevelClass();
    void CreateBevel();
    void Paint() override;

    TQOZBevel* FBevel = nullptr; // owned
};
