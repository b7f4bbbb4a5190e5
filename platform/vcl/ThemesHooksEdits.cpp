// Style hooks of edits, memos, list boxes, combo boxes and their lists, scroll bars, window scroll bars and scroll boxes.
#include "vcl/ThemesHooksEdits.h"
#include "vcl/ThemesInternal.h"

void RegisterEditStyleHooks(TStyleHookList& Hooks) {
    (void)Hooks;
}
