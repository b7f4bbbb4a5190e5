// PNG files from outside: read, draw and write again; only clean errors may come out.

#include "vcl/PngImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream in;
    if (size) in.WriteBuffer(data, Integer(size));
    in.SetPosition(0);
    TPngImage p;
    try {
        p.LoadFromStream(&in);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (p.Empty() || Int64(p.Width()) * p.Height() > 1 << 20) return 0;
    TMemoryStream out;
    p.SaveToStream(&out);
    TBitmap target(4, 4);
    target.Canvas()->Draw(0, 0, &p);
    return 0;
}
