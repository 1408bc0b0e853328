#!/usr/bin/env python3
"""Draws the module's three icons and writes them as 32x32, 16-colour .ico
files (one image each: 4-bit colour bitmap plus 1-bit transparency mask),
and the class icon also as quentaro.png, the desktop's icon of the program.

Run from anywhere; the files land next to this script. They are committed,
so the build never needs Python."""
import math
import os
import struct
import zlib

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, NAVY, TEAL, SILVER, GREY = 0, 2, 4, 6, 7, 8
RED, LIME, YELLOW, BLUE, WHITE = 9, 10, 11, 12, 15
CLEAR = None  # transparent pixel
SIZE = 32


def canvas():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def box(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        img[y0][x] = img[y1][x] = colour
    for y in range(y0, y1 + 1):
        img[y][x0] = img[y][x1] = colour


def line(img, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        img[round(y0 + (y1 - y0) * i / steps)][round(x0 + (x1 - x0) * i / steps)] = colour


def page(img, x0, y0, x1, y1):
    """A sheet of paper with a folded top-right corner."""
    box(img, x0, y0, x1, y1, WHITE)
    frame(img, x0, y0, x1, y1, BLACK)
    fold = 6
    for i in range(fold):
        for x in range(x1 - fold + 1 + i, x1 + 1):
            img[y0 + i][x] = CLEAR
    line(img, x1 - fold, y0, x1, y0 + fold, BLACK)
    line(img, x1 - fold, y0, x1 - fold, y0 + fold, BLACK)
    line(img, x1 - fold, y0 + fold, x1, y0 + fold, BLACK)
    box(img, x1 - fold + 1, y0 + 1, x1 - fold + 1, y0 + fold - 1, SILVER)


def oscilloscope():
    """The class icon: a scope with a trace on its screen."""
    img = canvas()
    box(img, 1, 3, 30, 28, SILVER)
    frame(img, 1, 3, 30, 28, BLACK)
    line(img, 2, 27, 29, 27, GREY)
    line(img, 29, 4, 29, 27, GREY)
    box(img, 4, 6, 22, 24, BLACK)
    for x in range(5, 22, 4):
        for y in range(7, 24, 2):
            img[y][x] = DARK_GREEN
    for y in range(7, 24, 4):
        for x in range(5, 22, 2):
            img[y][x] = DARK_GREEN
    previous = None
    for x in range(5, 22):
        y = round(15 - 6 * math.sin((x - 5) * 2 * math.pi / 12))
        if previous is not None:
            line(img, x - 1, previous, x, y, LIME)
        previous = y
    for y, colour in ((8, RED), (13, YELLOW), (18, TEAL)):
        box(img, 24, y, 27, y + 2, colour)
        frame(img, 24, y, 27, y + 2, BLACK)
    box(img, 4, 29, 8, 30, GREY)
    box(img, 23, 29, 27, 30, GREY)
    return img


def trace_file():
    """A trace file: a page holding sample bars."""
    img = canvas()
    page(img, 5, 1, 26, 30)
    heights = [3, 6, 10, 13, 14, 12, 8, 4, 2, 5, 9, 12, 13, 11, 7, 3]
    for i, h in enumerate(heights):
        x = 8 + i
        line(img, x, 26, x, 26 - h, NAVY if i % 2 else BLUE)
    line(img, 7, 27, 24, 27, BLACK)
    return img


def ascii_file():
    """An ASCII trace file: an arrow into a page of text lines."""
    img = canvas()
    page(img, 11, 1, 30, 30)
    for row, length in enumerate([13, 9, 15, 11, 7, 14, 10, 12, 8]):
        y = 9 + row * 2
        line(img, 14, y, 14 + length - (row % 3), y, BLACK if row > 1 else RED)
    box(img, 0, 14, 5, 17, TEAL)
    for i in range(6):
        line(img, 5 + i, 10 + i, 5 + i, 21 - i, TEAL)
    frame(img, 0, 14, 5, 17, NAVY)
    line(img, 5, 10, 10, 15, NAVY)
    line(img, 5, 21, 10, 16, NAVY)
    line(img, 5, 10, 5, 13, NAVY)
    line(img, 5, 18, 5, 21, NAVY)
    return img


def ico_bytes(img):
    colour_rows = []
    mask_rows = []
    for row in reversed(img):  # bitmaps are stored bottom-up
        nibbles = [BLACK if p is CLEAR else p for p in row]
        colour_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is CLEAR else 0)
        mask_rows.append(bits.to_bytes(4, "big"))
    colour = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    image = info + palette + colour + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return header + entry + image


def png_bytes(img):
    """8-bit RGBA, rows top to bottom, each led by filter type 0."""
    rows = b""
    for row in img:
        rows += b"\0" + b"".join(bytes((0, 0, 0, 0)) if p is CLEAR else bytes(PALETTE[p] + (255,)) for p in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in (("quentaro.ico", oscilloscope), ("icon2.ico", trace_file), ("icon3.ico", ascii_file)):
        with open(os.path.join(here, name), "wb") as out:
            out.write(ico_bytes(draw()))
    with open(os.path.join(here, "quentaro.png"), "wb") as out:
        out.write(png_bytes(oscilloscope()))


if __name__ == "__main__":
    main()
