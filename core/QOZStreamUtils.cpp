/*
 * Serialises item payloads into streams and builds device-independent bitmaps from bitmap handles.
 * String lists and bitmaps are first rendered into a memory stream, then written either behind a
 * 4-byte length or through the LZ compressed stream. Reading mirrors this through ReadPayload,
 * which rewinds the buffer before the loader sees it. A bitmap becomes a BMP file in memory:
 * QOZBmpInitInfoHeader picks the depth, QOZBmpGetDIBInfo sizes the header, colour table and
 * pixels, QOZBmpGetDIB fills them from the device, and QOZBmpDIBFromBitmap puts them behind the
 * 14-byte file header.
 */
#include "core/QOZStreamUtils.h"

#include "core/QOZProcsCompress.h"
#include "core/QOZWave.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "vcl/Graphics.h"
#include "win/WinGdi.h"
#include "win/WinUser.h"

#include <cstring>
#include <memory>

namespace {

// The BMP file header: 'BM', a 4-byte file size, two reserved words and the 4-byte pixel offset, 2
// + 4 + 2 + 2 + 4 bytes.
constexpr Integer FileHeaderSize = 14;
// Size of BITMAPINFOHEADER, stored in biSize and counted at the front of InfoSize.
constexpr Integer InfoHeaderSize = 40;

// Copies a length-prefixed (plain) or compressed payload into Target, checking a plain length
// against what the stream still holds before anything is allocated.
void ReadPayload(TStream* Stream, TMemoryStream& Target, bool Compressed) {
    if (Compressed) {
        QOZLoadCompressedStream(Stream, &Target, ctLZRW);
    } else {
        // Example: a length of 1000 with 10 bytes left raises here; a length of 0 reads nothing
        // and leaves Target empty.
        const Integer len = stReadInteger(Stream);
        if (len < 0 || len > Stream->Size() - Stream->Position())
            throw EReadError(u"Stream read error");
        if (len > 0) Target.CopyFrom(Stream, len);
    }
    // Rewound because the loaders read from the current position, and both the copy and the
    // decompression leave it at the end.
    Target.SetPosition(0);
}

void PutWord(Byte* p, Word v) { std::memcpy(p, &v, 2); }
void PutDWord(Byte* p, DWORD v) { std::memcpy(p, &v, 4); }

} // namespace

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
    ReadPayload(Stream, text, Compressed);
    Strings->LoadFromStream(&text);
}

void stWriteBitmap(TStream* Stream, TBitmap* Bitmap, bool Compressed, Integer Colors) {
    TMemoryStream data;
    if (Colors == -1)
        Bitmap->SaveToStream(&data);
    else if (Compressed)
        QOZBmpSaveDIBStream(&data, Bitmap, Colors);
    else
        QOZBitmapToDIBStream(&data, Bitmap->Handle(), Bitmap->Palette(), false, Colors);
    // Rewound because QOZSaveCompressedStream reads from Source's position, and the plain and
    // own-stream branches leave data at its end.
    data.SetPosition(0);
    if (Compressed) {
        QOZSaveCompressedStream(&data, Stream, Integer(data.Size()), ctLZRW);
    } else {
        stWriteInteger(Stream, Integer(data.Size()));
        if (data.Size() > 0) Stream->WriteBuffer(data.Memory(), Integer(data.Size()));
    }
}

void stReadBitmap(TStream* Stream, TBitmap* Bitmap, bool Compressed) {
    TMemoryStream data;
    ReadPayload(Stream, data, Compressed);
    Bitmap->LoadFromStream(&data);
}

void QOZBmpInitInfoHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, Integer Colors) {
    BITMAP bm;
    GetObject(Bitmap, sizeof(bm), &bm);
    const int own = int(bm.bmBitsPixel) * int(bm.bmPlanes);
    int bits;
    switch (Colors) {
    case 2: bits = 1; break;
    case 16: bits = 4; break;
    case 256: bits = 8; break;
    case 65536: bits = 16; break;
    default: bits = own; break; // 0, and any count that names no depth
    }
    // 16 and 32 bits are widened to 24, so Colors 65536 ends up asking for 24-bit pixels.
    if (bits == 16 || bits == 32) bits = 24;
    Header = BITMAPINFOHEADER{};
    Header.biSize = InfoHeaderSize;
    Header.biWidth = bm.bmWidth;
    Header.biHeight = bm.bmHeight;
    Header.biPlanes = 1;
    Header.biBitCount = WORD(bits);
    Header.biCompression = BI_RGB;
    // Rows are padded to 32 bits: width 10 at 24 bits gives (240 + 31) / 32 = 8 words, 32 bytes a
    // row, and with height 5 an image of 160 bytes.
    Header.biSizeImage = DWORD(((bm.bmWidth * bits + 31) / 32) * 4 * bm.bmHeight);
}

// For 8 bits InfoSize is 40 + 4 * 256 = 1064; for 24 bits it is 40, with no table.
void QOZBmpGetDIBInfo(HBITMAP Bitmap, Integer& InfoSize, Integer& ImageSize, Integer Colors) {
    BITMAPINFOHEADER h;
    QOZBmpInitInfoHeader(Bitmap, h, Colors);
    // Only palette depths carry a colour table; a 15- or 16-bit device depth must not ask for
    // 2^bits entries.
    InfoSize = h.biBitCount <= 8 ? InfoHeaderSize + 4 * (1 << h.biBitCount) : InfoHeaderSize;
    ImageSize = Integer(h.biSizeImage);
}

bool QOZBmpGetDIB(HBITMAP Bitmap, HPALETTE Palette, BITMAPINFO& BitmapInfo, Integer Colors, void* Bits) {
    QOZBmpInitInfoHeader(Bitmap, BitmapInfo.bmiHeader, Colors);
    // The DC is taken from the focused window; with no focused window GetDC gives the screen's DC.
    // It is released on the same window below.
    const HWND focus = GetFocus();
    const HDC dc = GetDC(focus);
    HPALETTE old = nullptr;
    if (Palette) {
        // The palette is selected and realized before GetDIBits so that the colour-table entries
        // come from it; the old one is put back afterwards.
        old = SelectPalette(dc, Palette, FALSE);
        RealizePalette(dc);
    }
    // GetDIBits converts to the depth in the header and also writes the colour table behind it,
    // which is why BitmapInfo needs InfoSize bytes.
    const int rows = GetDIBits(dc, Bitmap, 0, UINT(BitmapInfo.bmiHeader.biHeight), Bits, &BitmapInfo,
                               DIB_RGB_COLORS);
    if (old) SelectPalette(dc, old, FALSE);
    ReleaseDC(focus, dc);
    return rows != 0;
}

Byte* QOZBmpDIBFromBitmap(HBITMAP Bitmap, HPALETTE Palette, Integer Colors, Integer& Size) {
    if (!Bitmap) throw Exception(u"Bitmap image is not valid");
    Integer infoSize = 0, imageSize = 0;
    QOZBmpGetDIBInfo(Bitmap, infoSize, imageSize, Colors);
    // Example: 256 colours, 10 by 5 pixels: 14 + 1064 + 12 bytes a row * 5 = 1138 bytes.
    Size = FileHeaderSize + infoSize + imageSize;
    std::unique_ptr<Byte[]> block(new Byte[size_t(Size)]());
    Byte* p = block.get();
    p[0] = 'B';
    p[1] = 'M';
    PutDWord(p + 2, DWORD(Size));
    PutWord(p + 6, 0);
    PutWord(p + 8, 0);
    // Pixel data starts right after the header and colour table.
    PutDWord(p + 10, DWORD(FileHeaderSize + infoSize));
    // The header and colour table are laid out in a properly aligned buffer, then copied in:
    // the file header leaves them at an odd offset.
    std::unique_ptr<Byte[]> info(new Byte[size_t(infoSize) + sizeof(BITMAPINFO)]());
    // The extra sizeof(BITMAPINFO) bytes keep the whole structure inside the buffer even when
    // InfoSize is just the 40-byte header.
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.get());
    // The pixels go straight into the file block at their offset; only the header and table pass
    // through the aligned buffer.
    QOZBmpGetDIB(Bitmap, Palette, *bi, Colors, p + FileHeaderSize + infoSize);
    std::memcpy(p + FileHeaderSize, info.get(), size_t(infoSize));
    // Ownership passes to the caller; the unique_ptr frees the block only if a step above raised.
    return block.release();
}

void QOZBitmapToDIBStream(TStream* Stream, HBITMAP Bitmap, HPALETTE Palette, bool WriteSize, Integer Colors) {
    Integer size = 0;
    std::unique_ptr<Byte[]> block(QOZBmpDIBFromBitmap(Bitmap, Palette, Colors, size));
    // With WriteSize the 4-byte size goes before the file as a length prefix.
    if (WriteSize) stWriteInteger(Stream, size);
    Stream->WriteBuffer(block.get(), size);
}

void QOZBmpSaveDIBStream(TStream* Stream, TBitmap* Bitmap, Integer Colors) {
    // Monochrome bitmaps are forced to 1 bit whatever Colors asks.
    if (Bitmap->Monochrome()) Colors = 2;
    QOZBitmapToDIBStream(Stream, Bitmap->Handle(), Bitmap->Palette(), false, Colors);
    Stream->SetPosition(0);
}

// The wave picks its own layout in both forms; only the flag is passed on, so a reader must use
// the same flag as the writer.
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
