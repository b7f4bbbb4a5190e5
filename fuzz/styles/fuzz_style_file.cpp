// Style files from anywhere: reading one either yields a style or raises the style exception.
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    try {
        auto style = ParseStyleText(AnsiString(reinterpret_cast<const char*>(Data), Size));
        // Every derived table must be filled for a style that was accepted.
        for (TColor c : style->StyleFonts)
            if (c == clNone) __builtin_trap();
    } catch (const ECustomStyleException&) {
    }
    return 0;
}
