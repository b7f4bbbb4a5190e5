#pragma once
// Style hooks of page controls, tab sheets, header controls and popup menus.
#include "vcl/Themes.h"
