#pragma once
// The stream routines that item payloads are written with: integers, bytes, string lists,
// bitmaps and wave sounds, each plain with a length prefix or through the compressed stream.

#include "rtl/Exceptions.h"
#include "win/WinTypes.h"

class TStream;
class TStrings;
class TQOZWave;
class TBitmap;
struct BITMAPINFOHEADER;
struct BITMAPINFO;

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

// Colors -1: the bitmap's own BMP stream. Any other value: a device-independent bitmap of that
// colour count (2, 16, 256, 65536, or 0 for the bitmap's own depth). Plain data carries a
// length prefix; compressed data goes through the compressed stream without one.
void stWriteBitmap(TStream* Stream, TBitmap* Bitmap, bool Compressed, Integer Colors);
// Loads either form into Bitmap. A negative length, or one beyond the end of the stream, raises
// EReadError before anything is allocated.
void stReadBitmap(TStream* Stream, TBitmap* Bitmap, bool Compressed);

// Device-independent bitmaps written from a bitmap handle. The written depth follows Colors:
// 2 -> 1 bit, 16 -> 4, 256 -> 8, 65536 -> 24, 0 -> the bitmap's own depth; 16 and 32 bits
// are always written as 24.
void QOZBmpInitInfoHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, Integer Colors);
// InfoSize covers the header and, for 8 bits per pixel or fewer, the full colour table.
void QOZBmpGetDIBInfo(HBITMAP Bitmap, Integer& InfoSize, Integer& ImageSize, Integer Colors);
// BitmapInfo must have room for InfoSize bytes and Bits for ImageSize bytes.
bool QOZBmpGetDIB(HBITMAP Bitmap, HPALETTE Palette, BITMAPINFO& BitmapInfo, Integer Colors, void* Bits);
// A complete BMP file in a zero-filled block the caller frees with delete[]. Raises Exception
// for a null handle.
Byte* QOZBmpDIBFromBitmap(HBITMAP Bitmap, HPALETTE Palette, Integer Colors, Integer& Size);
void QOZBitmapToDIBStream(TStream* Stream, HBITMAP Bitmap, HPALETTE Palette, bool WriteSize, Integer Colors);
// Writes the BMP file without a size (monochrome bitmaps always with 2 colours), then moves
// Stream back to its start.
void QOZBmpSaveDIBStream(TStream* Stream, TBitmap* Bitmap, Integer Colors);
