#pragma once
// A small 32-bit canvas for GDI pixel tests: a memory DC with a top-down DIB section.

#include <string>

#include "win/WinGdi.h"

struct TGdiCanvas {
    HDC DC = nullptr;
    HBITMAP Bmp = nullptr;
    HGDIOBJ Old = nullptr;
    uint32_t* Bits = nullptr;
    int W, H;
    TGdiCanvas(int w, int h, COLORREF fill = 0xFFFFFF) : W(w), H(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<uint32_t*>(bits);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bmp);
        Fill(fill);
    }
    ~TGdiCanvas() {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bmp);
    }
    void Fill(COLORREF c) {
        for (int i = 0; i < W * H; ++i) Bits[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    // COLORREF of the pixel (0x00BBGGRR), high byte ignored.
    COLORREF At(int x, int y) const {
        uint32_t p = Bits[y * W + x];
        return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
    // One character per pixel: '#' where the pixel is c, '.' elsewhere; rows separated by '|'.
    std::string Mask(COLORREF c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = W;
        if (y1 < 0) y1 = H;
        std::string s;
        for (int y = y0; y < y1; ++y) {
            if (y > y0) s += '|';
            for (int x = x0; x < x1; ++x) s += At(x, y) == c ? '#' : '.';
        }
        return s;
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += At(x, y) == c;
        return n;
    }
};
