// Wave data from outside: the first byte picks the stored form, the rest is the stream.

#include "core/QOZWave.h"
#include "rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    TBytesStream s(TBytes(data + 1, data + size));
    TQOZWave w;
    try {
        switch (data[0] % 3) {
        case 0: w.LoadFromStream(&s); break;
        case 1: w.LoadFromStreamEx(&s); break;
        default: w.LoadCompressedFromStream(&s); break;
        }
        (void)w.Info();
        TBytesStream out;
        w.SaveCompressedToStream(&out);
    } catch (const Exception&) {
    }
    return 0;
}
