#!/usr/bin/env python3
"""Writes QOZBMPGLYPH.bmp, the strip of built-in button glyphs: eight 13 x 14 cells side by side,
16 colours, in the order of TQOZGlyphKind from gkEllipsis on. Run it after editing a picture and
check in both files."""
import os
import struct

# The standard 16-colour palette; the cells keep to silver as background so buttons that take the
# bottom-left pixel as transparent colour show only the ink.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
INK = {'.': 7, 'k': 0, 'g': 8, 'w': 15, 'r': 9, 'l': 10, 'y': 11, 'b': 12, 'a': 14, 'o': 3}

ELLIPSIS = [
    ".............", ".............", ".............", ".............", ".............",
    ".............", ".............", ".............", ".............", "..kk.kk.kk...",
    "..kk.kk.kk...", ".............", ".............", ".............",
]
FILE = [
    "..kkkkkkk....", "..kwwwwwkk...", "..kwwwwwkwk..", "..kwwwwwkkkk.", "..kwwwwwwwwk.",
    "..kwgggggwwk.", "..kwwwwwwwwk.", "..kwgggggwwk.", "..kwwwwwwwwk.", "..kwgggggwwk.",
    "..kwwwwwwwwk.", "..kwwwwwwwwk.", "..kkkkkkkkkk.", ".............",
]
FOLDER = [
    ".............", ".............", ".kkkkk.......", "kyyyyyk......", "kyyyyyykkkkk.",
    "kyyyyyyyyyyk.", "kyyyyyyyyyyk.", "kyyyyyyyyyyk.", "kyyyyyyyyyyk.", "kyyyyyyyyyyk.",
    "kyyyyyyyyyyk.", "kyyyyyyyyyyk.", "kkkkkkkkkkkk.", ".............",
]
CALCULATOR = [
    "kkkkkkkkkkkk.", "kggggggggggk.", "kgaaaaaaaagk.", "kgaaaaaaaagk.", "kggggggggggk.",
    "kgwwgwwgwwgk.", "kggggggggggk.", "kgwwgwwgwwgk.", "kggggggggggk.", "kgwwgwwgwwgk.",
    "kggggggggggk.", "kgwwgwwgrrgk.", "kggggggggggk.", "kkkkkkkkkkkk.",
]
CALENDAR = [
    ".............", "..k.....k....", "rrkrrrrrkrrr.", "rrrrrrrrrrrr.", "rrrrrrrrrrrr.",
    "kwwwwwwwwwwk.", "kwgwgwgwgwgk.", "kwwwwwwwwwwk.", "kwgwgwgwgwgk.", "kwwwwwwwwwwk.",
    "kwgwgwbwgwgk.", "kwwwwwwwwwwk.", "kkkkkkkkkkkk.", ".............",
]
SEARCH = [
    ".............", "...kkkk......", "..kwwaak.....", ".kwaaaaak....", ".kaaaaaak....",
    ".kaaaaaak....", ".kaaaaaak....", "..kaaaak.....", "...kkkkoo....", "........oo...",
    ".........oo..", "..........oo.", "...........oo", ".............",
]
COLOR = [
    ".............", "kkkkkkkkkkkkk", "krrrrrklllllk", "krrrrrklllllk", "krrrrrklllllk",
    "krrrrrklllllk", "krrrrrklllllk", "kkkkkkkkkkkkk", "kbbbbbkyyyyyk", "kbbbbbkyyyyyk",
    "kbbbbbkyyyyyk", "kbbbbbkyyyyyk", "kbbbbbkyyyyyk", "kkkkkkkkkkkkk",
]
FONT = [
    ".............", "......k......", ".....kkk.....", ".....kkk.....", "....kk.kk....",
    "....kk.kk....", "...kk...kk...", "...kk...kk...", "..kkkkkkkkk..", "..kk.....kk..",
    ".kk.......kk.", ".kk.......kk.", "kkkk.....kkkk", ".............",
]
CELLS = [ELLIPSIS, FILE, FOLDER, CALCULATOR, CALENDAR, SEARCH, COLOR, FONT]
CELL_W, CELL_H = 13, 14


def main():
    for n, cell in enumerate(CELLS):
        assert len(cell) == CELL_H, n
        for row in cell:
            assert len(row) == CELL_W, (n, row)
    width = CELL_W * len(CELLS)
    stride = (width * 4 + 31) // 32 * 4
    pixels = bytearray()
    for y in reversed(range(CELL_H)):  # DIBs are stored bottom-up
        idx = [INK[c] for cell in CELLS for c in cell[y]]
        row = bytearray((idx[i] << 4) | (idx[i + 1] if i + 1 < width else 0) for i in range(0, width, 2))
        pixels += row + bytes(stride - len(row))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, CELL_H, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "QOZBMPGLYPH.bmp")
    with open(out, "wb") as f:
        f.write(header + info + palette + pixels)


if __name__ == "__main__":
    main()
