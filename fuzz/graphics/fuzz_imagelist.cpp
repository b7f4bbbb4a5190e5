// Image-list and bitmap-list data from outside: container streams, container files and
// single-item records. The first byte picks the reader, the rest is its input; whatever
// loads is drawn, so that strips which do not hold their images would show.

#include "graphics/QOZBitmapList.h"
#include "graphics/QOZImageList.h"
#include "rtl/Streams.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// One file per process, overwritten on each run; if it cannot be opened the name is still
// returned.
String TempFile(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/qoz-fuzz-imagelist-" + std::to_string(::getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return Str(path);
}

// At most 8 lists with 8 items each are drawn; for example, ItemCount 20 gives n = 8. The inner
// loop runs at least once, so a list reporting 0 items still has index 0 checked by IsValidItem.
// Each valid item is drawn at a point, then stretched with transparency into the 32 by 32 target.
void DrawAll(TQOZCustomImageList& list) {
    TBitmap target;
    target.SetSize(32, 32);
    for (Integer l = 0; l < list.Count() && l < 8; ++l) {
        const Integer n = std::min(list.ItemCount(l), Integer(8));
        for (Integer i = 0; i < std::max(n, Integer(1)); ++i) {
            if (!list.IsValidItem(l, i)) continue;
            list.Draw(target.Canvas(), 1, 1, l, i);
            list.DrawExt(target.Canvas(), Rect(0, 0, 32, 32), DSF_STRETCH | DSF_TRANSPARENCY, l, i);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t* in = data + 1;
    const std::size_t n = size - 1;
    try {
        // The first byte modulo 5 picks the reader: streams for cases 0 and 1, container files for
        // 2 and 3, a single item record otherwise; for example, a first byte of 7 loads an
        // image-list file.
        switch (data[0] % 5) {
        case 0: {
            TBytesStream s(TBytes(in, in + n));
            TQOZImageList list(nullptr);
            list.LoadFromStream(&s);
            DrawAll(list);
            break;
        }
        case 1: {
            TBytesStream s(TBytes(in, in + n));
            TQOZBitmapList list(nullptr);
            list.LoadFromStream(&s);
            DrawAll(list);
            break;
        }
        case 2: {
            TQOZImageList list(nullptr);
            list.LoadFromFile(TempFile(in, n));
            DrawAll(list);
            break;
        }
        case 3: {
            TQOZBitmapList list(nullptr);
            list.LoadFromFile(TempFile(in, n));
            DrawAll(list);
            break;
        }
        // A single item record is loaded, and up to 8 of its images are drawn at the origin of a
        // 16 by 16 target, so an item whose count overstates its strip would show.
        default: {
            TBytesStream s(TBytes(in, in + n));
            TQOZImageListItem item(nullptr);
            item.LoadFromStream(&s);
            TBitmap target;
            target.SetSize(16, 16);
            for (Integer i = 0; i < item.Count() && i < 8; ++i) item.Draw(target.Canvas(), 0, 0, i);
            break;
        }
        }
    } catch (const Exception&) {
    }
    return 0;
}
