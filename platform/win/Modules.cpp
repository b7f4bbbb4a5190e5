// The system libraries that programs look entry points up in. Names compare without case and
// with or without the ".dll" ending, as the platform's loader does.

#include "win/WinBase.h"
#include "rtl/Exceptions.h"
#include "win/WinGdi.h"
#if __has_include("win/DwmApi.h")
#include "win/DwmApi.h"
#define QOZ_HAVE_DWMAPI 1
#endif

#include <cstring>

namespace {

struct TProc {
    const char* Name;
    FARPROC Address;
};
struct TLibrary {
    const char16_t* Name;
    std::vector<TProc> Procs;
};

template <class F> FARPROC Erase(F f) { return reinterpret_cast<FARPROC>(f); }

const std::vector<TLibrary>& Libraries() {
    static const std::vector<TLibrary> libs = {
        {u"msimg32",
         {{"AlphaBlend", Erase(&AlphaBlend)}, {"TransparentBlt", Erase(&TransparentBlt)},
          {"GradientFill", Erase(&GradientFill)}}},
        {u"kernel32", {{"GlobalMemoryStatusEx", Erase(&GlobalMemoryStatusEx)}}},
#ifdef QOZ_HAVE_DWMAPI
        {u"dwmapi", {{"DwmIsCompositionEnabled", Erase(&DwmIsCompositionEnabled)}}},
#endif
    };
    return libs;
}

// The library's base name in lower case: folder and ".dll" ending dropped.
String BaseName(const String& file) {
    String s = file.substr(file.find_last_of(u"\\/") == String::npos ? 0 : file.find_last_of(u"\\/") + 1);
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = Char(c + 32);
    if (s.size() > 4 && s.compare(s.size() - 4, 4, u".dll") == 0) s.resize(s.size() - 4);
    return s;
}

// Module handles of the libraries are their index + 1, shifted clear of small integers.
HMODULE HandleOf(std::size_t index) { return reinterpret_cast<HMODULE>(std::uintptr_t(0x7F000000u + index * 0x10000u)); }
const TLibrary* LibraryOf(HMODULE h) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if (v < 0x7F000000u || (v - 0x7F000000u) % 0x10000u) return nullptr;
    std::size_t i = (v - 0x7F000000u) / 0x10000u;
    return i < Libraries().size() ? &Libraries()[i] : nullptr;
}

} // namespace

HMODULE LoadLibrary(LPCWSTR FileName) {
    String name = BaseName(FileName ? FileName : u"");
    const auto& libs = Libraries();
    for (std::size_t i = 0; i < libs.size(); ++i)
        if (name == libs[i].Name) return HandleOf(i);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE Module) {
    if (LibraryOf(Module)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

FARPROC GetProcAddress(HMODULE Module, const char* ProcName) {
    const TLibrary* lib = LibraryOf(Module);
    if (!lib || !ProcName) {
        SetLastError(lib ? DWORD(ERROR_PROC_NOT_FOUND) : DWORD(ERROR_INVALID_HANDLE));
        return nullptr;
    }
    for (const TProc& p : lib->Procs)
        if (std::strcmp(p.Name, ProcName) == 0) return p.Address;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
