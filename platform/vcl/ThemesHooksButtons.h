#pragma once
// Style hooks of buttons, check boxes, radio buttons, group boxes, panels, static text and progress bars.
#include "vcl/Themes.h"
