#pragma once
// The window manager's view of GDI: back buffers of top-level windows and device contexts
// that draw into them through a visible region.

#include <cstdint>

#include "win/WinTypes.h"

struct TGdiSurface;

TGdiSurface* GdiCreateSurface(int Width, int Height);
// Keeps what fits of the old pixels; the new area is white.
void GdiResizeSurface(TGdiSurface*, int Width, int Height);
void GdiDestroySurface(TGdiSurface*);
// 32-bit pixels 0x00RRGGBB in native byte order, rows GdiSurfaceStride bytes apart.
uint32_t* GdiSurfaceBits(TGdiSurface*);
int GdiSurfaceStride(TGdiSurface*);

// A DC whose logical (0,0) is at Origin in surface pixels, clipped to VisibleClip (surface
// coordinates; null = the whole surface). The region is copied. Clip regions selected into the
// DC later are intersected with the visible clip.
HDC GdiCreateSurfaceDC(TGdiSurface*, TPoint Origin, HRGN VisibleClip);
void GdiDeleteSurfaceDC(HDC);
