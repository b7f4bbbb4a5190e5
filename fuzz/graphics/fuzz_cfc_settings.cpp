// Face-controller setting lists from outside: a component stream with the "Settings" property.
// Whatever loads is painted and summarised, so that objects read half-way would show.

#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCFCSettings.h"
#include "graphics/QOZFillObject.h"
#include "rtl/Streams.h"
#include "vcl/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        TBytesStream s(TBytes(data, data + size));
        TQOZCFCSettingObjects list(nullptr);
        list.LoadFromStream(&s);
        TBitmap target(24, 24);
        target.SetPixelFormat(pf24bit);
        for (Integer i = 0; i < list.Count() && i < 16; ++i) {
            TPersistent* o = list.Items(i);
            if (auto* q = dynamic_cast<TQOZObject*>(o)) q->GetSetStr();
            if (auto* b = dynamic_cast<TQOZBevel*>(o)) b->PaintBevel(target.Canvas(), TRect(0, 0, 24, 24), false);
            if (auto* f = dynamic_cast<TQOZFillObject*>(o)) f->FillCanvas(target.Canvas(), TRect(0, 0, 24, 24), clWhite);
            if (auto* e = dynamic_cast<TQOZBitmapEffectObject*>(o)) e->Draw(&target);
        }
        TQOZCFCSettingObjects copy(nullptr);
        copy.Assign(&list);
        TMemoryStream out;
        copy.SaveToStream(&out);
    } catch (const Exception&) {
    }
    return 0;
}
