// BMP files from outside: read, convert, draw and write again; only clean errors may come out.

#include "vcl/Graphics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream in;
    if (size) in.WriteBuffer(data, Integer(size));
    in.SetPosition(0);
    TBitmap b;
    try {
        b.LoadFromStream(&in);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (b.Empty() || Int64(b.Width()) * b.Height() > 1 << 20) return 0;
    (void)b.TransparentColor();
    TMemoryStream out;
    b.SaveToStream(&out);
    TBitmap target(4, 4);
    target.Canvas()->Draw(0, 0, &b);
    b.SetPixelFormat(pf32bit);
    return 0;
}
