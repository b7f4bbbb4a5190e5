#pragma once
// Style hooks of edits, memos, list boxes, combo boxes and their lists, scroll bars, window scroll bars and scroll boxes.
#include "vcl/Themes.h"
