#!/usr/bin/env python3
"""Makes the sample host's page: a 24-bit BMP of a scanned-looking form
(our own picture, drawn here so that it can be read and changed).

usage: make_page.py OUT.bmp"""
import struct
import sys

W, H = 800, 600


def page():
    px = [[(250, 248, 240)] * W for _ in range(H)]

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            row = px[y]
            for x in range(max(0, x0), min(W, x1)):
                row[x] = c

    # Letterhead band and title.
    rect(0, 0, W, 70, (40, 70, 120))
    rect(40, 22, 300, 48, (235, 235, 245))
    # Paragraph lines of "text" in grey bars of varying length.
    seed = 7
    y = 110
    for para in range(4):
        for line in range(5):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            length = 620 - (seed % 180) if line < 4 else 260 + seed % 200
            x = 40
            while x < 40 + length:
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                word = 20 + seed % 50
                rect(x, y, min(x + word, 40 + length), y + 7, (90, 90, 95))
                x += word + 8
            y += 16
        y += 14
    # A table with a frame and a shaded header row.
    tx, ty, tw, th = 40, 470, 720, 100
    rect(tx, ty, tx + tw, ty + 22, (215, 220, 230))
    for i in range(5):
        rect(tx, ty + i * 25, tx + tw, ty + i * 25 + 1, (60, 60, 60))
    for j in range(4):
        rect(tx + j * 240, ty, tx + j * 240 + 1, ty + th, (60, 60, 60))
    rect(tx + tw - 1, ty, tx + tw, ty + th, (60, 60, 60))
    # A stamp-like circle at the right.
    cx, cy, r = 680, 160, 55
    for yy in range(cy - r, cy + r):
        for xx in range(cx - r, cx + r):
            d = (xx - cx) ** 2 + (yy - cy) ** 2
            if (r - 6) ** 2 <= d <= r * r:
                px[yy][xx] = (170, 40, 40)
    return px


def bmp(px):
    stride = (W * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + b'\0' * (stride - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    return struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54) + header + bytes(data)


if __name__ == '__main__':
    with open(sys.argv[1], 'wb') as f:
        f.write(bmp(page()))
