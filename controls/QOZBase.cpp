#include "controls/QOZBase.h"

#include "graphics/QOZButtonBase.h"
#include "rtl/Exceptions.h"
#include "rtl/Resources.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

// Defined with the embedded glyph strip (controls/CMakeLists.txt); calling it links the strip
// into every program that links this module.
void QozControlsGlyphResources();

void QOZRaiseDockError(TComponent* DockComponent, TComponent* Control) {
    const String dock = DockComponent ? DockComponent->Name() : String();
    const String ctl = Control ? Control->Name() : String();
    throw Exception(u"Component " + dock + u":" + u"\r" + u"A TQOZDockLabel- or" +
                    u" Button component was already attached to the component: " + ctl + u"\r" +
                    u"Only one QOZDockXXXX per control is allowed.");
}

void QOZGetGlyphKind(TBitmap* Bitmap, TQOZGlyphKind Kind) {
    constexpr int kGlyphWidth = 13, kGlyphHeight = 14;
    if (!Bitmap) return;
    // Anything else would copy from outside the strip and leave a garbage glyph.
    if (Kind < gkEllipsis || Kind > gkFont) return;
    QozControlsGlyphResources();
    Bitmap->LoadFromResourceName(HInstance, u"QOZBMPGLYPH");
    if (Kind != gkEllipsis) {
        const int x = kGlyphWidth * (Kind - 1);
        Bitmap->Canvas()->CopyRect(Rect(0, 0, kGlyphWidth, kGlyphHeight), Bitmap->Canvas(),
            Rect(x, 0, x + kGlyphWidth, kGlyphHeight));
    }
    Bitmap->SetWidth(kGlyphWidth);
}
