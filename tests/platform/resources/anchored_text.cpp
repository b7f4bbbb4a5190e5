/*
 * Looks up the raw-data resource named ANCHOREDHELLO in the module and returns its bytes, or the
 * text "<missing>" when it is absent.
 */
#include "anchored_text.h"

#include "rtl/Resources.h"

void QozTestAnchoredResources();

std::string AnchoredResourceBytes() {
    QozTestAnchoredResources();
    HRSRC r = FindResource(HInstance, u"ANCHOREDHELLO", RT_RCDATA);
    if (!r) return "<missing>";
    const auto* data = static_cast<const char*>(LockResource(LoadResource(HInstance, r)));
    return std::string(data, SizeofResource(HInstance, r));
}
