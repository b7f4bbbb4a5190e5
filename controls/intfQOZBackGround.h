#pragma once
// How a transparent control finds the picture that lies behind it: every container that can
// give its children a background answers this interface, and the free routines below walk the
// parent chain (or, directly on a form, the form's background component).

#include "rtl/Types.h"
#include "vcl/Classes.h"
#include "win/Windows.h"

class TBitmap;
class TCanvas;
class TControl;
class TCustomForm;

class IQOZBackground : public IInterface {
public:
    INTERFACE_ID("{0068598D-C5C6-488F-8E00-D813525C9163}")
    virtual TBitmap* BackBitmap() = 0;
    virtual bool BackBitmapCheck() = 0;
    // SrcPt is where Dest's top-left corner lies in this control's client coordinates.
    virtual bool BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word Flags) = 0;
    virtual bool isTransparentSet() = 0;
    virtual TPoint BackMapPoint(const TPoint& Pt) = 0;
    virtual HPALETTE BackBitmapPalette() = 0;
    virtual void BackUpdate() = 0;
    virtual TControl* BackControl(Integer Index) = 0;
    virtual Integer BackControlCount() = 0;

protected:
    ~IQOZBackground() = default;
};

// The first non-control component owned by Form that gives a background.
bool QOZCheckForFormBackgroundComponent(TCustomForm* Form, IQOZBackground*& Intf);
TBitmap* QOZBackBitmap(TControl* Control);
bool QOZBackBitmapCheck(TControl* Control);
void QOZBackMapPoint(TControl* Control, const TPoint& Pt, TPoint& Result);
HPALETTE QOZBackBitmapPalette(TControl* Control);
// Tells every background-capable child of Container (but Sender) that its background changed.
void QOZBackUpdate(TControl* Sender, TComponent* Container);
void QOZBackUpdate(TControl* Control);
