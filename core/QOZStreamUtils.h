#pragma once
// The stream routines that item payloads are written with: integers, bytes, string lists and
// wave sounds, each plain with a length prefix or through the compressed stream.

#include "rtl/Exceptions.h"

class TStream;
class TStrings;
class TQOZWave;

void stWriteInteger(TStream* Stream, Integer Value);
// Raises EReadError when the stream ends before the 4 bytes.
Integer stReadInteger(TStream* Stream);
void stWriteByte(TStream* Stream, Byte Value);
// Raises EReadError at the end of the stream.
Byte stReadByte(TStream* Stream);

// Plain: the byte count, then the text as the string list writes it to a stream (ANSI, CR LF
// after every line by default). Compressed: that text as a compressed stream, no prefix.
void stWriteStringList(TStream* Stream, TStrings* Strings, bool Compressed);
// Reads what stWriteStringList wrote and loads it into Strings. A negative length, or one
// beyond the end of the stream, raises EReadError before anything is read.
void stReadStringList(TStream* Stream, TStrings* Strings, bool Compressed);

// The wave in its sized form, or compressed.
void stWriteWave(TStream* Stream, TQOZWave* Wave, bool Compressed);
void stReadWave(TStream* Stream, TQOZWave* Wave, bool Compressed);
