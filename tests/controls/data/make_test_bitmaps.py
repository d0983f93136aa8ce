#!/usr/bin/env python3
"""Writes the small bitmaps the skin-loading test reads: an RLE8 bitmap that uses runs, a
literal, a delta and the end-of-bitmap escape, and an uncompressed 4-bit bitmap."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def palette(entries):
    # index i -> RGB(10 i, 100 + i, 200 - i), as the test expects
    return b"".join(bytes(((200 - i) % 256, (100 + i) % 256, (10 * i) % 256, 0))
                    for i in range(entries))


def bmp(width, height, bits_per_pixel, compression, table, bits):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits_per_pixel, compression,
                       len(bits), 2835, 2835, 0, 0)
    offset = 14 + len(info) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + info + table + bits


# 5 x 3, top-down rows: [1 1 1 2 3], [4 0 0 0 5], [6 7 8 9 9]; RLE8 lines run bottom-up.
rle = bytes([
    0, 3, 6, 7, 8, 0,   # literal of three, padded
    2, 9,               # run
    0, 0,               # end of line
    1, 4,
    0, 2, 3, 0,         # delta: three right, none down (skipped pixels stay 0)
    1, 5,
    0, 0,
    3, 1, 1, 2, 1, 3,
    0, 1,               # end of bitmap
])
with open(os.path.join(HERE, "rle8.bmp"), "wb") as f:
    f.write(bmp(5, 3, 8, 1, palette(256), rle))

# 4 x 2, 4 bits, top-down rows [1 2 3 4], [5 6 7 8]; rows bottom-up, padded to 4 bytes.
four = bytes([0x56, 0x78, 0, 0, 0x12, 0x34, 0, 0])
with open(os.path.join(HERE, "four_bit.bmp"), "wb") as f:
    f.write(bmp(4, 2, 4, 0, palette(16), four))
