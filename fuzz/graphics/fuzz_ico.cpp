// Icon files from outside: read, draw and convert; only clean errors may come out.

#include "vcl/Graphics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream in;
    if (size) in.WriteBuffer(data, Integer(size));
    in.SetPosition(0);
    TIcon icon;
    try {
        icon.LoadFromStream(&in);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (Int64(icon.Width()) * icon.Height() > 1 << 20) return 0;
    TBitmap b;
    b.Assign(&icon);
    TBitmap target(4, 4);
    target.Canvas()->Draw(0, 0, &icon);
    return 0;
}
