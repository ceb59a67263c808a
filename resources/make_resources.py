#!/usr/bin/env python3
"""Makes the library's pictures, cursors and icons from their text form.

Usage: make_resources.py SOURCE_DIR OUTPUT_DIR

Each file in SOURCE_DIR/art/ is a small text file. Lines starting with '#' and
blank lines are ignored. A picture block is a header line, a palette of
'c RRGGBB' lines (one letter each; 'none' is transparent, and for cursors
'invert' inverts the screen), then the rows of letters:

  bitmap  ID W H [BPP]          BITMAP resource; BPP 4, 8, 24 (default) or 32
  picture ID W H [BPP]          an image file kept as RCDATA (read by the file library)
  icon    ID W H                ICON, 32 bits per pixel with a mask
  cursor  ID W H HX HY [BPP]    CURSOR with its hotspot; BPP 1 (default) or 4.
                                A file may hold several cursor blocks of one ID:
                                they become the images of one cursor.
  strip   ID W H CW CH [BPP]    BITMAP of W x H made of cells of CW x CH: after
                                the palette, each cell is a line '= name'
                                followed by CH rows of CW letters, left to right;
                                what no cell covers is the '.' colour
  metafile ID W H               RCDATA placeable Windows metafile of a W x H
                                box; the lines after it are drawing commands
                                (see metafile_bytes). A file may hold several.
  flatstrip ID FROM CW CH COUNT [checked]
                                BITMAP, 32 bits per pixel with alpha, of COUNT
                                cells of CW x CH: each cell of strip FROM centred
                                in its cell, its '.' pixels transparent; 'checked'
                                adds the checked look (a frame on a light tint)

ID is a number or a name #defined in SOURCE_DIR/resource_ids.h. The output
directory receives one .bmp, .ico or .cur per resource and resources.rc2
naming them, which zwann.rc includes after resource_ids.h."""
import os
import re
import struct
import sys


def read_ids(path):
    ids = {}
    if os.path.exists(path):
        for line in open(path):
            m = re.match(r'\s*#define\s+(\w+)\s+(\d+)', line)
            if m:
                ids[m.group(1)] = int(m.group(2))
    return ids


class Picture:
    def __init__(self, kind, rid, name, w, h, pal, rows, hot=(0, 0), bpp=None, extra=None):
        self.kind, self.rid, self.name, self.w, self.h = kind, rid, name, w, h
        self.pal, self.rows, self.hot, self.bpp, self.extra = pal, rows, hot, bpp, extra or []

    def color(self, x, y):
        """(r, g, b) or None (transparent) or 'invert'."""
        v = self.pal.get(self.rows[y][x])
        if v is None:
            raise SystemExit('%s: letter %r has no colour' % (self.name, self.rows[y][x]))
        if v in ('none', 'invert'):
            return None if v == 'none' else 'invert'
        return int(v[0:2], 16), int(v[2:4], 16), int(v[4:6], 16)


def is_palette_line(line):
    parts = line.split()
    return len(parts) == 2 and len(parts[0]) == 1 and (parts[1] in ('none', 'invert') or
                                                       re.fullmatch(r'[0-9A-Fa-f]{6}', parts[1]))


def resolve(token, ids, path):
    if token.isdigit():
        return int(token)
    if token not in ids:
        raise SystemExit('%s: %s is not defined in resource_ids.h' % (path, token))
    return ids[token]


def parse(path, ids):
    """The blocks of one art file, as (header words, palette, body lines)."""
    with open(path) as f:
        lines = [l.rstrip('\n') for l in f if l.strip() and not l.startswith('#')]
    kinds = ('bitmap', 'picture', 'icon', 'cursor', 'strip', 'flatstrip', 'metafile')
    blocks = []
    for line in lines:
        words = line.split()
        if words[0] in kinds and len(words) >= 3:
            blocks.append([words, {}, []])
        elif not blocks:
            raise SystemExit('%s: no header line' % path)
        elif blocks[-1][0][0] == 'metafile':
            blocks[-1][2].append(line.strip())
        elif is_palette_line(line) and not blocks[-1][2]:
            ch, rgb = line.split()
            blocks[-1][1][ch] = rgb
        else:
            blocks[-1][2].append(line.strip())
    pictures = []
    for words, pal, body in blocks:
        kind = words[0]
        rid = resolve(words[1], ids, path)
        name = words[1] if not words[1].isdigit() else None
        if kind == 'flatstrip':
            src = resolve(words[2], ids, path)
            cw, ch, count = int(words[3]), int(words[4]), int(words[5])
            pictures.append(Picture(kind, rid, name, cw * count, ch, pal, [], extra=(src, cw, ch, count,
                                                                                  'checked' in words[6:])))
            continue
        w, h = int(words[2]), int(words[3])
        if kind == 'metafile':
            pictures.append(Picture(kind, rid, name, w, h, pal, body))
            continue
        if kind == 'strip':
            cw, chh = int(words[4]), int(words[5])
            bpp = int(words[6]) if len(words) > 6 else 24
            rows = ['.' * w for _ in range(h)]
            x = 0
            i = 0
            cells = []
            while i < len(body):
                if not body[i].startswith('='):
                    raise SystemExit('%s: cell without a "= name" line' % path)
                cells.append(body[i][1:].strip())
                cell = body[i + 1:i + 1 + chh]
                assert len(cell) == chh and all(len(r) == cw for r in cell), '%s: cell %s' % (path, cells[-1])
                for y in range(chh):
                    rows[y] = rows[y][:x] + cell[y] + rows[y][x + cw:]
                x += cw
                i += 1 + chh
            assert x <= w, '%s: cells wider than the strip' % path
            pal.setdefault('.', 'C0C0C0')
            pictures.append(Picture(kind, rid, name, w, h, pal, rows, bpp=bpp, extra=(cw, chh, cells)))
            continue
        rows = body
        assert len(rows) == h and all(len(r) == w for r in rows), '%s: %d rows of %d expected' % (path, h, w)
        if kind == 'cursor':
            hot = (int(words[4]), int(words[5]))
            bpp = int(words[6]) if len(words) > 6 else 1
            pictures.append(Picture(kind, rid, name, w, h, pal, rows, hot=hot, bpp=bpp))
        else:
            bpp = int(words[4]) if len(words) > 4 else (32 if kind == 'icon' else 24)
            pictures.append(Picture(kind, rid, name, w, h, pal, rows, bpp=bpp))
    return pictures


# --- DIB writers -------------------------------------------------------------------

def solid(c, clear):
    """The colour stored for a pixel: transparent pixels get `clear`, inverting ones white."""
    if isinstance(c, tuple):
        return c
    return clear if c is None else (255, 255, 255)


def palette_of(pic, size, clear):
    colors = []
    for y in range(pic.h):
        for x in range(pic.w):
            c = solid(pic.color(x, y), clear)
            if c not in colors:
                colors.append(c)
    if len(colors) > size:
        raise SystemExit('%s: %d colours do not fit %d' % (pic.name or pic.rid, len(colors), size))
    return colors + [(0, 0, 0)] * (size - len(colors))


def pixel_rows(pic, bpp, alpha_of=None, clear=(255, 255, 255)):
    """The DIB rows, bottom-up, of a picture at 4, 8, 24 or 32 bits per pixel."""
    pal = palette_of(pic, 1 << bpp, clear) if bpp <= 8 else None
    stride = ((pic.w * bpp + 31) // 32) * 4
    data = b''
    for y in reversed(range(pic.h)):
        line = bytearray(stride)
        for x in range(pic.w):
            c = pic.color(x, y)
            rgb = solid(c, clear)
            if bpp <= 8:
                idx = pal.index(rgb)
                if bpp == 8:
                    line[x] = idx
                else:
                    line[x // 2] |= idx << (4 if x % 2 == 0 else 0)
            else:
                n = bpp // 8
                line[x * n:x * n + 3] = bytes((rgb[2], rgb[1], rgb[0]))
                if n == 4:
                    line[x * n + 3] = alpha_of(x, y) if alpha_of else (0 if c is None else 255)
        data += bytes(line)
    quads = b''.join(bytes((c[2], c[1], c[0], 0)) for c in pal) if pal else b''
    return quads, data


def bmp(pic, bpp, alpha_of=None):
    quads, data = pixel_rows(pic, bpp, alpha_of)
    colors = len(quads) // 4
    header = struct.pack('<IiiHHIIiiII', 40, pic.w, pic.h, 1, bpp, 0, len(data), 3780, 3780, colors, 0)
    off = 14 + 40 + len(quads)
    return struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off) + header + quads + data


def mask_rows(pic, is_clear):
    stride = ((pic.w + 31) // 32) * 4
    out = b''
    for y in reversed(range(pic.h)):
        line = bytearray(stride)
        for x in range(pic.w):
            if is_clear(pic.color(x, y)):
                line[x // 8] |= 0x80 >> (x % 8)
        out += bytes(line)
    return out


def icon_image(pic):
    xor = b''
    for y in reversed(range(pic.h)):
        for x in range(pic.w):
            c = pic.color(x, y)
            xor += bytes((c[2], c[1], c[0], 255)) if isinstance(c, tuple) else b'\0\0\0\0'
    mask = mask_rows(pic, lambda c: not isinstance(c, tuple))
    header = struct.pack('<IiiHHIIiiII', 40, pic.w, pic.h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def cursor_image(pic):
    """A cursor image: 1 bit (black, white, transparent, inverted) or 4 bits with a mask."""
    if pic.bpp == 1:
        stride = ((pic.w + 31) // 32) * 4
        xor = b''
        for y in reversed(range(pic.h)):
            line = bytearray(stride)
            for x in range(pic.w):
                c = pic.color(x, y)
                white = c == 'invert' or (isinstance(c, tuple) and sum(c) >= 384)
                if white:
                    line[x // 8] |= 0x80 >> (x % 8)
            xor += bytes(line)
        quads = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    else:
        # Transparent pixels are black in the colour image, so that the screen shows.
        quads, xor = pixel_rows(pic, pic.bpp, clear=(0, 0, 0))
    mask = mask_rows(pic, lambda c: c is None or c == 'invert')
    header = struct.pack('<IiiHHIIiiII', 40, pic.w, pic.h * 2, 1, pic.bpp, 0, len(xor) + len(mask), 0, 0,
                         len(quads) // 4, 0)
    return header + quads + xor + mask


def icon_file(kind, images):
    """An .ico or .cur file of one or more (picture, image bytes)."""
    typ = 1 if kind == 'icon' else 2
    head = struct.pack('<HHH', 0, typ, len(images))
    offset = 6 + 16 * len(images)
    entries, bodies = b'', b''
    for pic, img in images:
        if typ == 1:
            p1, p2, ncol = 1, 32, 0
        else:
            p1, p2 = pic.hot
            ncol = (1 << pic.bpp) if pic.bpp < 8 else 0
        entries += struct.pack('<BBBBHHII', pic.w % 256, pic.h % 256, ncol, 0, p1, p2, len(img), offset)
        bodies += img
        offset += len(img)
    return head + entries + bodies


# --- metafiles -----------------------------------------------------------------------

def metafile_bytes(pic):
    """A placeable Windows metafile of the picture's drawing commands, in a
    box of W x H logical units (one unit a pixel at 96 dpi):

      pen WIDTH RRGGBB | pen none       solid pen for outlines
      brush RRGGBB | brush none         solid brush for fills
      rect X0 Y0 X1 Y1                  rectangle
      round X0 Y0 X1 Y1 RW RH           rounded rectangle
      ellipse X0 Y0 X1 Y1               ellipse
      polygon X Y X Y ...               closed polygon
      polyline X Y X Y ...              open line
      font HEIGHT WEIGHT FACE           font of the texts that follow
      text RRGGBB X Y STRING            text centred on X, its top at Y
    """
    records = []
    slots = []

    def rec(func, *words):
        data = b''.join(struct.pack('<H', w & 0xFFFF) for w in words)
        records.append(struct.pack('<IH', 3 + len(data) // 2, func) + data)

    def rec_bytes(func, data):
        if len(data) % 2:
            data += b'\0'
        records.append(struct.pack('<IH', 3 + len(data) // 2, func) + data)

    def color_words(rgb):
        r, g, b = int(rgb[0:2], 16), int(rgb[2:4], 16), int(rgb[4:6], 16)
        v = r | g << 8 | b << 16
        return v & 0xFFFF, v >> 16

    current = {}

    def create(kind, func, data):
        slot = 0
        while slot in slots:
            slot += 1
        rec_bytes(func, data)
        slots.append(slot)
        rec(0x012D, slot)  # SelectObject
        if kind in current:
            rec(0x01F0, current[kind])  # DeleteObject
            slots.remove(current[kind])
        current[kind] = slot

    rec(0x020B, 0, 0)                 # SetWindowOrg (y, x)
    rec(0x020C, pic.h, pic.w)         # SetWindowExt (y, x)
    rec(0x0102, 1)                    # SetBkMode TRANSPARENT
    rec(0x012E, 6)                    # SetTextAlign TA_CENTER | TA_TOP
    max_slots = 0
    for line in pic.rows:
        words = line.split()
        op, args = words[0], words[1:]
        nums = lambda: [int(a) for a in args]
        if op == 'pen':
            if args[0] == 'none':
                data = struct.pack('<HhhI', 5, 0, 0, 0)
            else:
                lo, hi = color_words(args[1])
                data = struct.pack('<HhhHH', 0, int(args[0]), 0, lo, hi)
            create('pen', 0x02FA, data)
        elif op == 'brush':
            if args[0] == 'none':
                data = struct.pack('<HIH', 1, 0, 0)
            else:
                lo, hi = color_words(args[0])
                data = struct.pack('<HHHH', 0, lo, hi, 0)
            create('brush', 0x02FC, data)
        elif op == 'font':
            height, weight = int(args[0]), int(args[1])
            face = ' '.join(args[2:]).encode('ascii')[:31].ljust(32, b'\0')
            data = struct.pack('<hhhhhBBBBBBBB', -height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 2, 0) + face
            create('font', 0x02FB, data)
        elif op in ('rect', 'ellipse'):
            x0, y0, x1, y1 = nums()
            rec(0x041B if op == 'rect' else 0x0418, y1, x1, y0, x0)
        elif op == 'round':
            x0, y0, x1, y1, rw, rh = nums()
            rec(0x061C, rh, rw, y1, x1, y0, x0)
        elif op in ('polygon', 'polyline'):
            v = nums()
            assert len(v) % 2 == 0 and len(v) >= 4, '%s: %s needs point pairs' % (pic.rid, op)
            rec(0x0324 if op == 'polygon' else 0x0325, len(v) // 2, *v)
        elif op == 'text':
            lo, hi = color_words(args[0])
            rec(0x0209, lo, hi)           # SetTextColor
            x, y = int(args[1]), int(args[2])
            text = line.split(None, 4)[4].encode('cp1252')
            padded = text + (b'\0' if len(text) % 2 else b'')
            rec_bytes(0x0521, struct.pack('<H', len(text)) + padded + struct.pack('<hh', y, x))
        else:
            raise SystemExit('%s: unknown drawing command %r' % (pic.rid, op))
        max_slots = max(max_slots, len(slots) + 1)
    for kind in list(current):
        rec(0x01F0, current[kind])
    records.append(struct.pack('<IH', 3, 0))  # end of file
    body = b''.join(records)
    words = (18 + len(body)) // 2
    max_record = max(struct.unpack('<I', r[:4])[0] for r in records)
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, words, max(max_slots, 1), max_record, 0)
    key = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, pic.w, pic.h, 96, 0)
    checksum = 0
    for (w,) in struct.iter_unpack('<H', key[:20]):
        checksum ^= w
    return key + struct.pack('<H', checksum) + header + body


# --- derived strips -------------------------------------------------------------------

def flat_strip(pic, source):
    """A 32-bit strip whose cells hold the source's cells centred, '.' transparent."""
    src_id, cw, ch, count, checked = pic.extra
    scw, sch, _ = source.extra
    ox, oy = (cw - scw) // 2, (ch - sch) // 2
    w, h = cw * count, ch
    rgba = [[(0, 0, 0, 0)] * w for _ in range(h)]
    for i in range(count):
        x0 = i * cw
        if checked:
            for y in range(1, ch - 1):
                for x in range(1, cw - 1):
                    edge = x in (1, cw - 2) or y in (1, ch - 2)
                    corner = (x in (1, cw - 2)) and (y in (1, ch - 2))
                    if corner:
                        continue
                    rgba[y][x0 + x] = (0x33, 0x66, 0xCC, 255) if edge else (0x99, 0xBB, 0xEE, 96)
        if i * scw >= source.w:
            continue
        for y in range(sch):
            for x in range(scw):
                sx = i * scw + x
                if sx >= source.w or source.rows[y][sx] == '.':
                    continue
                c = source.color(sx, y)
                if isinstance(c, tuple):
                    rgba[oy + y][x0 + ox + x] = c + (255,)
    pic.w, pic.h = w, h
    letters = {}
    rows = []
    for y in range(h):
        row = ''
        for x in range(w):
            key = rgba[y][x]
            if key not in letters:
                letters[key] = chr(0x100 + len(letters))
            row += letters[key]
        rows.append(row)
    pic.rows = rows
    pic.pal = {v: '%02X%02X%02X' % k[:3] for k, v in letters.items()}
    alpha = {v: k[3] for k, v in letters.items()}
    return bmp(pic, 32, lambda x, y: alpha[rows[y][x]])


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    ids = read_ids(os.path.join(src, 'resource_ids.h'))
    art = os.path.join(src, 'art')
    rc = ['// Made by make_resources.py from art/; do not edit.']
    by_id = {}
    files = []
    for fname in sorted(os.listdir(art)):
        if not fname.endswith('.txt'):
            continue
        pics = parse(os.path.join(art, fname), ids)
        files.append((os.path.splitext(fname)[0], pics))
        for p in pics:
            if p.kind != 'cursor' and p.rid in by_id:
                raise SystemExit('%s: id %d is used twice' % (fname, p.rid))
            by_id.setdefault(p.rid, p)
    seen = set()
    for base, pics in files:
        first = pics[0]
        if first.kind == 'metafile':
            for i, p in enumerate(pics):
                if p.kind != 'metafile':
                    raise SystemExit('%s: a metafile file holds only metafiles' % base)
                seen.add(p.rid)
                fn = '%s_%02d.wmf' % (base, i) if len(pics) > 1 else base + '.wmf'
                open(os.path.join(out, fn), 'wb').write(metafile_bytes(p))
                rc.append('%s RCDATA "%s"' % (p.name or p.rid, fn))
            continue
        label = first.name or str(first.rid)
        if first.rid in seen:
            raise SystemExit('%s: id %s is used twice' % (base, label))
        seen.add(first.rid)
        if first.kind in ('bitmap', 'strip'):
            fn = base + '.bmp'
            open(os.path.join(out, fn), 'wb').write(bmp(first, first.bpp))
            rc.append('%s BITMAP "%s"' % (label, fn))
        elif first.kind == 'flatstrip':
            source = by_id.get(first.extra[0])
            if not source or source.kind != 'strip':
                raise SystemExit('%s: flatstrip of a missing strip' % base)
            fn = base + '.bmp'
            open(os.path.join(out, fn), 'wb').write(flat_strip(first, source))
            rc.append('%s BITMAP "%s"' % (label, fn))
        elif first.kind == 'picture':
            fn = base + '.bmp'
            open(os.path.join(out, fn), 'wb').write(bmp(first, first.bpp))
            rc.append('%s RCDATA "%s"' % (label, fn))
        elif first.kind == 'icon':
            fn = base + '.ico'
            open(os.path.join(out, fn), 'wb').write(icon_file('icon', [(first, icon_image(first))]))
            rc.append('%s ICON "%s"' % (label, fn))
        elif first.kind == 'cursor':
            fn = base + '.cur'
            assert all(p.kind == 'cursor' and p.rid == first.rid for p in pics), base
            open(os.path.join(out, fn), 'wb').write(icon_file('cursor', [(p, cursor_image(p)) for p in pics]))
            rc.append('%s CURSOR "%s"' % (label, fn))
    open(os.path.join(out, 'resources.rc2'), 'w').write('\n'.join(rc) + '\n')


if __name__ == '__main__':
    main()
