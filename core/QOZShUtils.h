#pragma once
// Shell file information and file sizes.

#include "win/WinTypes.h"

// The size of the file in bytes, or -1 when it does not exist or names a folder.
Int64 QOZGetFileSize(const String& FileName);

struct SHFILEINFOW;
// The shell's file-information query with the record size of the Unicode record.
DWORD_PTR QOZSHGetFileInfo(const String& Path, DWORD Attributes, SHFILEINFOW& FileInfo, UINT Flags);
