// The binary component reader and the binary-to-text converter on arbitrary bytes: they may
// refuse the input with EReadError, never crash, hang or leak.
#include "fuzz_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    RegisterFuzzClasses();
    TMemoryStream in;
    if (Size) in.WriteBuffer(Data, Integer(Size));
    in.SetPosition(0);
    ReadFuzzRoot(&in);
    in.SetPosition(0);
    TMemoryStream text;
    try {
        ObjectBinaryToText(&in, &text);
    } catch (const EReadError&) {
    }
    return 0;
}
