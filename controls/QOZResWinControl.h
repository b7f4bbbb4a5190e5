#pragma once
// Lets a scroll box free the windows of children scrolled out of view.

#include "vcl/Controls.h"

class TQOZResWinControl : public TWinControl {
public:
    static void FreeResources(TWinControl* Control) { static_cast<TQOZResWinControl*>(Control)->DestroyHandle(); }
};
