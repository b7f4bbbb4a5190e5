#pragma once
// Files, directories and paths. Paths are Strings with '/' as the delimiter; they become UTF-8
// only at the system call.

#include "rtl/System.h"

// The platform's error code (GetLastError) for a POSIX errno value.
Cardinal ErrnoToOSError(int Errno);
