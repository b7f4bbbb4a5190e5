#include "core/QOZShUtils.h"

#include "rtl/FileUtils.h"
#include "win/ShellApi.h"

#include <sys/stat.h>

// The exact file is asked for: a name with wildcard characters is a name, not a search.
Int64 QOZGetFileSize(const String& FileName) {
    if (FileName.empty()) return -1;
    struct stat st {};
    if (::stat(UTF8Encode(FileName).c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return -1;
    return Int64(st.st_size);
}

DWORD_PTR QOZSHGetFileInfo(const String& Path, DWORD Attributes, SHFILEINFOW& FileInfo, UINT Flags) {
    return SHGetFileInfo(Path.c_str(), Attributes, &FileInfo, sizeof(SHFILEINFOW), Flags);
}
