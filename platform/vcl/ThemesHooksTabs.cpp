// Style hooks of page controls, tab sheets, header controls and popup menus.
#include "vcl/ThemesHooksTabs.h"
#include "vcl/ThemesInternal.h"

void RegisterTabStyleHooks(TStyleHookList& Hooks) {
    (void)Hooks;
}
