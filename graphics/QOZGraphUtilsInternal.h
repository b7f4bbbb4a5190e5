#pragma once
// Shared by the drawing routines' sources only.
#include "vcl/Graphics.h"

// The canvas's device context with its font, pen and brush selected, as raw GDI calls expect
// of a canvas handle.
inline HDC QOZCanvasDC(TCanvas* Canvas) {
    struct TAccess : TCanvas {
        static void Select(TCanvas* C) {
            auto required = &TAccess::RequiredState;
            (C->*required)(TSet<TStateItem>{csHandleValid, csFontValid, csPenValid, csBrushValid});
        }
    };
    TAccess::Select(Canvas);
    return Canvas->Handle();
}
