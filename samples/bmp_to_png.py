#!/usr/bin/env python3
"""Turns a 24- or 32-bit BMP into a PNG (for showing the demo's result).

usage: bmp_to_png.py IN.bmp OUT.png"""
import struct
import sys
import zlib


def read_bmp(path):
    b = open(path, 'rb').read()
    off = struct.unpack_from('<I', b, 10)[0]
    w, h, _, bpp = struct.unpack_from('<iiHH', b, 18)
    bottom_up = h > 0
    h = abs(h)
    step = bpp // 8
    stride = (w * step + 3) & ~3
    rows = []
    for y in range(h):
        src = off + (h - 1 - y if bottom_up else y) * stride
        row = bytearray()
        for x in range(w):
            bl, g, r = b[src + x * step:src + x * step + 3]
            row += bytes((r, g, bl))
        rows.append(bytes(row))
    return w, h, rows


def write_png(path, w, h, rows):
    raw = b''.join(b'\0' + r for r in rows)

    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


if __name__ == '__main__':
    write_png(sys.argv[2], *read_bmp(sys.argv[1]))
