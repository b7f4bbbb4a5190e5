// The text form parser and, for what it accepts, the binary reader and the way back to text.
#include "fuzz_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    RegisterFuzzClasses();
    TMemoryStream in, binary;
    if (Size) in.WriteBuffer(Data, Integer(Size));
    in.SetPosition(0);
    try {
        ObjectTextToBinary(&in, &binary);
    } catch (const EReadError&) {
        return 0;
    }
    binary.SetPosition(0);
    TMemoryStream text;
    try {
        ObjectBinaryToText(&binary, &text);
    } catch (const EReadError&) {
    }
    binary.SetPosition(0);
    ReadFuzzRoot(&binary);
    return 0;
}
