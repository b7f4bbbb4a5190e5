#pragma once
// Debug output.

#include "rtl/System.h"

// Sends the text to the debugger output (standard error here).
void QOZDebug(const String& Text);
