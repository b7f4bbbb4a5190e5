#pragma once
// The Win32 subset in one include, as programs on the platform expect. Each part joins
// as it exists.
#include "win/WinTypes.h"
#if __has_include("win/Messages.h")
#include "win/Messages.h"
#endif
#if __has_include("win/WinUser.h")
#include "win/WinUser.h"
#endif
#if __has_include("win/WinGdi.h")
#include "win/WinGdi.h"
#endif
#if __has_include("win/WinReg.h")
#include "win/WinReg.h"
#endif
#if __has_include("win/WinBase.h")
#include "win/WinBase.h"
#endif
#if __has_include("win/WinMenu.h")
#include "win/WinMenu.h"
#endif
#if __has_include("rtl/Resources.h")
#include "rtl/Resources.h"
#endif
