#pragma once
// Shell file information and file sizes.

#include "rtl/System.h"

// The size of the file in bytes, or -1 when it does not exist or names a folder.
Int64 QOZGetFileSize(const String& FileName);
