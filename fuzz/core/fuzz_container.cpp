// Item containers from outside: container streams of string and wave lists, container files
// loaded whole, and files read item by item through their offset table. The first byte picks
// the reader, the rest is its input.

#include "core/QOZStringList.h"
#include "core/QOZWave.h"
#include "vcl/Classes.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Each call rewrites one file named by the process id, so parallel fuzzing processes do not
// collide; if it cannot be opened the name is still returned and the loaders meet whatever is
// there.
String TempFile(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/qoz-fuzz-container-" + std::to_string(::getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return Str(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t* in = data + 1;
    const std::size_t n = size - 1;
    try {
        // The first byte modulo 4 picks the reader; for example, a first byte of 6 runs case 2.
        switch (data[0] % 4) {
        case 0: {
            TBytesStream s(TBytes(in, in + n));
            TQOZStringList list(nullptr);
            list.LoadFromStream(&s);
            break;
        }
        case 1: {
            TBytesStream s(TBytes(in, in + n));
            TQOZWaveList list(nullptr);
            list.LoadFromStream(&s);
            break;
        }
        case 2: {
            TQOZStringList strings(nullptr);
            TQOZWaveList waves(nullptr);
            const String name = TempFile(in, n);
            // The string list's exception is swallowed so the wave list still reads the same file;
            // an exception from the wave list ends the run through the outer handler.
            try {
                strings.LoadFromFile(name);
            } catch (const Exception&) {
            }
            waves.LoadFromFile(name);
            break;
        }
        default: {
            const String name = TempFile(in, n);
            TList offsets;
            Integer count = 0;
            TQOZListItemClassType type = QOZListGetFileType(name, count, &offsets);
            // Only a recognised file type goes on to per-item reads.
            if (type == icInvalid) break;
            TQOZStringListItem text(nullptr);
            TQOZWaveListItem wave(nullptr);
            // At most 64 items are read, and each read is caught on its own so one bad entry does
            // not stop the rest; the item kind follows the file type.
            for (Integer i = 0; i < offsets.Count() && i < 64; ++i) {
                try {
                    if (type == icWave)
                        QOZListGetItemFromFile(name, type, &offsets, i, &wave);
                    else
                        QOZListGetItemFromFile(name, type, &offsets, i, &text);
                } catch (const Exception&) {
                }
            }
            break;
        }
        }
    } catch (const Exception&) {
    }
    return 0;
}
