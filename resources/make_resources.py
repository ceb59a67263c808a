#!/usr/bin/env python3
"""Makes the library's pictures, cursors and icons from their text form.

Each picture in art/ is a small text file: a header line 'bitmap|icon|cursor ID W H [HOTX HOTY]',
a palette of 'c RRGGBB' lines, one letter each, then H rows of W letters.
The output directory receives one .bmp, .ico or .cur per picture and resources.rc2
naming them, which zwann.rc includes."""
import os
import struct
import sys


def parse(path):
    with open(path) as f:
        lines = [l.rstrip('\n') for l in f if l.strip() and not l.startswith('#')]
    head = lines[0].split()
    kind, rid, w, h = head[0], int(head[1]), int(head[2]), int(head[3])
    hot = (int(head[4]), int(head[5])) if len(head) > 5 else (0, 0)
    pal = {}
    i = 1
    while len(lines[i].split()) == 2 and len(lines[i].split()[0]) == 1 and len(lines[i]) <= 9:
        ch, rgb = lines[i].split()
        pal[ch] = rgb
        i += 1
    rows = lines[i:i + h]
    assert len(rows) == h and all(len(r) == w for r in rows), path
    return kind, rid, w, h, hot, pal, rows


def rgb(pal, ch):
    v = pal.get(ch, 'FFFFFF')
    if v == 'none':
        return None
    return int(v[0:2], 16), int(v[2:4], 16), int(v[4:6], 16)


def dib24(w, h, pal, rows):
    stride = (w * 3 + 3) & ~3
    data = b''
    for r in reversed(rows):
        line = b''
        for ch in r:
            c = rgb(pal, ch) or (255, 255, 255)
            line += bytes((c[2], c[1], c[0]))
        data += line + b'\0' * (stride - len(line))
    return data


def bmp(w, h, pal, rows):
    data = dib24(w, h, pal, rows)
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    return struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54) + header + data


def icon_image(w, h, pal, rows):
    xor = b''
    for r in reversed(rows):
        for ch in r:
            c = rgb(pal, ch)
            xor += bytes((c[2], c[1], c[0], 255)) if c else b'\0\0\0\0'
    mstride = ((w + 31) // 32) * 4
    mask = b''
    for r in reversed(rows):
        bits = 0
        line = bytearray(mstride)
        for x, ch in enumerate(r):
            if rgb(pal, ch) is None:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def icon(kind, w, h, hot, pal, rows):
    img = icon_image(w, h, pal, rows)
    typ = 1 if kind == 'icon' else 2
    p1, p2 = (1, 32) if typ == 1 else hot
    return struct.pack('<HHH', 0, typ, 1) + struct.pack('<BBBBHHII', w, h, 0, 0, p1, p2, len(img), 22) + img


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    art = os.path.join(src, 'art')
    rc = ['// Made by make_resources.py from art/; do not edit.']
    for name in sorted(os.listdir(art)):
        kind, rid, w, h, hot, pal, rows = parse(os.path.join(art, name))
        base = os.path.splitext(name)[0]
        if kind == 'bitmap':
            fn = base + '.bmp'
            open(os.path.join(out, fn), 'wb').write(bmp(w, h, pal, rows))
            rc.append('%d BITMAP "%s"' % (rid, fn))
        elif kind == 'picture':
            # An image file kept as raw data, loaded through the file library.
            fn = base + '.bmp'
            open(os.path.join(out, fn), 'wb').write(bmp(w, h, pal, rows))
            rc.append('%d RCDATA "%s"' % (rid, fn))
        elif kind in ('icon', 'cursor'):
            fn = base + ('.ico' if kind == 'icon' else '.cur')
            open(os.path.join(out, fn), 'wb').write(icon(kind, w, h, hot, pal, rows))
            rc.append('%d %s "%s"' % (rid, 'ICON' if kind == 'icon' else 'CURSOR', fn))
    open(os.path.join(out, 'resources.rc2'), 'w').write('\n'.join(rc) + '\n')


if __name__ == '__main__':
    main()
