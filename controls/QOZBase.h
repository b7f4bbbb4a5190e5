#pragma once
// Small routines that several control families share.

#include "rtl/System.h"

class TComponent;
class TBitmap;
enum TQOZGlyphKind : Byte; // graphics/QOZButtonBase.h

// A dock label or dock button found another one already attached to Control.
[[noreturn]] void QOZRaiseDockError(TComponent* DockComponent, TComponent* Control);

// Replaces Bitmap's image by the 13 x 14 built-in glyph of Kind, taken from the glyph strip
// resource "QOZBMPGLYPH". Does nothing for a null Bitmap, and for gkCustom or a value past
// gkFont, which have no cell in the strip.
void QOZGetGlyphKind(TBitmap* Bitmap, TQOZGlyphKind Kind);
