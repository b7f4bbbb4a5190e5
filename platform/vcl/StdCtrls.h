#pragma once
// The standard controls in one include: the button family and labels, and the text and list
// controls where they are built.

#include "vcl/StdButtons.h"
#if __has_include("vcl/StdEdits.h")
#include "vcl/StdEdits.h"
#endif
