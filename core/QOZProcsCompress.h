#pragma once
// Compressed streams: the source is cut into chunks, each chunk is coded on its own by the
// library's LZ block coder (all item data) or by zlib, and the chunks are written with length
// prefixes behind one total length. The layout carries no mark of the method: reader and writer
// must agree on it.

#include "rtl/Exceptions.h"

class TStream;

enum TQOZCompressionType : Byte { ctLZRW, ctZLib };

// Chunk size of the zlib method.
constexpr int MaxBufferSize = 32767;
// Chunk size of the LZ method, and so the most bytes one LZ block restores.
constexpr int MaxBufferIndex = 32781;
// First byte of an LZ block: coded items follow, or the chunk follows as it is.
constexpr Byte FLAG_Compress = 0x40;
constexpr Byte FLAG_Copied = 0x80;

// The block buffer of the block routines.
using TQOZBufferArray = Byte[MaxBufferIndex + 1];

// LZ hash table: 4096 earlier item starts, -1 for none.
constexpr int QOZLZRWHashSize = 4096;

// Reads Size bytes from Source's position and appends their compressed stream at Dest's
// position, leaving Dest behind what was written. A Source that ends before Size bytes raises
// EReadError "Stream read error".
void QOZSaveCompressedStream(TStream* Source, TStream* Dest, Integer Size,
                             TQOZCompressionType CompressionType);
// Reads one compressed stream at Source's position and writes the restored bytes at Dest's
// position. A compressed stream that is cut off or damaged raises EReadError (or the zlib
// "Compression error <code>"); what was restored before the damage stays in Dest.
void QOZLoadCompressedStream(TStream* Source, TStream* Dest, TQOZCompressionType CompressionType);

// Codes SourceSize bytes into Dest and returns the block length. Dest must hold SourceSize + 1
// bytes (the stored form), at least 1; the coder never writes beyond that and never reads
// beyond SourceSize input bytes.
Word QOZLZRWCompress(const Byte* Source, Byte* Dest, Word SourceSize);
// Codes two blocks side by side, each exactly as QOZLZRWCompress would: the two blocks'
// independent work overlaps, which makes coding a stream of many chunks faster.
void QOZLZRWCompressPair(const Byte* Source1, Byte* Dest1, Word SourceSize1, Word& Result1,
                         const Byte* Source2, Byte* Dest2, Word SourceSize2, Word& Result2);
// Restores one block of SourceSize bytes into Dest, which holds MaxBufferIndex bytes; returns
// the number of bytes restored. A damaged block raises EReadError.
Word QOZLZRWDecompress(const Byte* Source, Byte* Dest, Word SourceSize);
// The coder's match search at input position X: looks up the hash of the three bytes at X,
// reports a match of 3..18 bytes within 4095 bytes back, and enters X into the table.
bool FindMatch(const Byte* Source, Word X, Word SourceSize, SmallInt* Hash, Word& Size, Word& Pos);

// Deflates SourceSize bytes (level 9, zlib format) into Dest and returns the compressed length.
// An empty Dest is allocated by the routine and trimmed to the result; a given Dest is used
// with its own size as the room and grown when more is needed (the result tells how much of it
// is valid). zlib failures raise "Compression error <code>".
Integer QOZZLibCompress(const Byte* Source, TBytes& Dest, Cardinal SourceSize);
// Inflates one zlib-format block of SourceSize bytes into Dest with the same buffer rules;
// returns the restored length. Damaged or truncated data raises "Compression error <code>".
Integer QOZZLibDecompress(const Byte* Source, TBytes& Dest, Cardinal SourceSize);
