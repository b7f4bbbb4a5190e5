// Style hooks of buttons, check boxes, radio buttons, group boxes, panels, static text and progress bars.
#include "vcl/ThemesHooksButtons.h"
#include "vcl/ThemesInternal.h"

void RegisterButtonStyleHooks(TStyleHookList& Hooks) {
    (void)Hooks;
}
