#include "core/QOZStreamUtils.h"

#include "core/QOZProcsCompress.h"
#include "core/QOZWave.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"

void stWriteInteger(TStream* Stream, Integer Value) { Stream->WriteValue<Integer>(Value); }

Integer stReadInteger(TStream* Stream) { return Stream->ReadValue<Integer>(); }

void stWriteByte(TStream* Stream, Byte Value) { Stream->WriteValue<Byte>(Value); }

Byte stReadByte(TStream* Stream) { return Stream->ReadValue<Byte>(); }

void stWriteStringList(TStream* Stream, TStrings* Strings, bool Compressed) {
    TMemoryStream text;
    Strings->SaveToStream(&text);
    text.SetPosition(0);
    if (Compressed) {
        QOZSaveCompressedStream(&text, Stream, Integer(text.Size()), ctLZRW);
    } else {
        stWriteInteger(Stream, Integer(text.Size()));
        if (text.Size() > 0) Stream->WriteBuffer(text.Memory(), Integer(text.Size()));
    }
}

void stReadStringList(TStream* Stream, TStrings* Strings, bool Compressed) {
    TMemoryStream text;
    if (Compressed) {
        QOZLoadCompressedStream(Stream, &text, ctLZRW);
    } else {
        const Integer len = stReadInteger(Stream);
        if (len < 0 || len > Stream->Size() - Stream->Position())
            throw EReadError(u"Stream read error");
        if (len > 0) text.CopyFrom(Stream, len);
    }
    text.SetPosition(0);
    Strings->LoadFromStream(&text);
}

void stWriteWave(TStream* Stream, TQOZWave* Wave, bool Compressed) {
    if (Compressed)
        Wave->SaveCompressedToStream(Stream);
    else
        Wave->SaveToStreamEx(Stream);
}

void stReadWave(TStream* Stream, TQOZWave* Wave, bool Compressed) {
    if (Compressed)
        Wave->LoadCompressedFromStream(Stream);
    else
        Wave->LoadFromStreamEx(Stream);
}
