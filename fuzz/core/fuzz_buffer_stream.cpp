// Reads arbitrary bytes as a buffer stream into both buffer kinds, then saves what was loaded
// and reads it back: the two loads must agree.
#include "core/QOZBuffer.h"

#include "rtl/Streams.h"

#include <cstdlib>
#include <cstring>

namespace {

void FreeAll(TQOZList& l) {
    for (int i = 1; i <= l.Count(); ++i) std::free(l.GetItemByNr(i));
    l.Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TMemoryStream input;
    if (Size) input.WriteBuffer(Data, Integer(Size));

    input.SetPosition(0);
    TQOZDynLIFOBuffer lifo(nullptr);
    lifo.SetMaxEntries(Size % 7 == 0 ? -1 : Integer(Size % 7) - 2); // also the impossible limits
    lifo.SetCircleMode(Size % 2 == 0);
    try {
        lifo.LoadFromStream(&input);
    } catch (const EReadError&) {
    }

    input.SetPosition(0);
    TQOZList list(nullptr);
    bool complete = true;
    try {
        list.LoadFromStream(&input);
    } catch (const EReadError&) {
        complete = false;
    }
    // Block sizes are not kept, so the copy holds size fields only; it must load as many items.
    if (complete) {
        TMemoryStream copy;
        list.SaveToStream(&copy);
        copy.SetPosition(0);
        TQOZList again(nullptr);
        again.LoadFromStream(&copy);
        if (again.Count() != list.Count()) std::abort();
        FreeAll(again);
    }
    FreeAll(list);
    return 0;
}
