// The INI readers over outside bytes: TMemIniFile from a stream (through the string list) and
// from a file (its own decoding), TIniFile on the same file; every section and value is read.

#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "vcl/IniFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {
void ReadAll(TCustomIniFile& ini) {
    TStringList sections, values;
    ini.ReadSections(&sections);
    for (Integer i = 0; i < sections.Count(); ++i) {
        ini.ReadSectionValues(sections[i], &values);
        ini.ReadSection(sections[i], &values);
        for (Integer j = 0; j < values.Count(); ++j) {
            (void)ini.ReadInteger(sections[i], values[j], 0);
            (void)ini.ReadFloat(sections[i], values[j], 0);
            (void)ini.ReadDateTime(sections[i], values[j], 0);
            TMemoryStream bin;
            (void)ini.ReadBinaryStream(sections[i], values[j], &bin);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        TMemoryStream ms;
        if (size) ms.WriteBuffer(data, Integer(size));
        ms.SetPosition(0);
        TStringList lines;
        lines.LoadFromStream(&ms);
        TMemIniFile ini(String(), nullptr, size % 2 == 0);
        ini.SetStrings(&lines);
        ReadAll(ini);
        ini.GetStrings(&lines);
    } catch (const Exception&) {
    }
    static const std::string path = "/tmp/qoz-fuzz-ini-" + std::to_string(::getpid()) + ".ini";
    // TIniFile rereads the file for every value, so only small inputs go that way.
    if (FILE* f = size < 2048 ? std::fopen(path.c_str(), "wb") : nullptr) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        try {
            TMemIniFile mem(Str(path));
            ReadAll(mem);
            TIniFile ini(Str(path));
            ReadAll(ini);
        } catch (const Exception&) {
        }
        std::remove(path.c_str());
    }
    return 0;
}
