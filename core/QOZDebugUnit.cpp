/*
 * Writes debug text as one UTF-8 line per call to standard error.
 */
#include "core/QOZDebugUnit.h"

#include <cstdio>

void QOZDebug(const String& Text) { std::fprintf(stderr, "%s\n", UTF8Encode(Text).c_str()); }
