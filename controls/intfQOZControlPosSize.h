#pragma once
// Run-time moving and sizing of a control by the user.

#include "rtl/System.h"
#include "rtl/Types.h"
#include "vcl/Classes.h"
#include "win/Windows.h"

class IQOZControlPosSize : public IInterface {
public:
    INTERFACE_ID("{EE3AFF62-E73A-41F2-B04D-D24710377EBD}")
    virtual bool get_AllowMoving() = 0;
    virtual void set_AllowMoving(bool Value) = 0;
    virtual bool get_AllowSizing() = 0;
    virtual void set_AllowSizing(bool Value) = 0;
    virtual bool get_ControlLocked() = 0;
    virtual void set_ControlLocked(bool Value) = 0;
    virtual void GetMoveRect(TRect& Rect) = 0;
    virtual void set_OnMove(const TNotifyEvent& Value) = 0;
    virtual TNotifyEvent get_OnMove() = 0;

protected:
    ~IQOZControlPosSize() = default;
};

// The sizing hit-test code for Pt when a band of Margin pixels inside Rect is the sizing border;
// 0 inside the band. The edge of the inner rectangle counts as inside.
LRESULT QOZControlSizingHitTest(HWND Wnd, const TPoint& Pt, const TRect& Rect, Byte Margin);
