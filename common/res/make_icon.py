#!/usr/bin/env python3
"""Generate app.ico: a process window with three threads running through it.

Regenerate with:
    python3 common/res/make_icon.py
which writes common/res/app.ico next to this script.  Optional:
    python3 common/res/make_icon.py --preview out.png
also writes an 8x PNG preview of both images side by side.

Standard library only.  The pictures below are plain ASCII grids, one
character per pixel, so they can be edited by hand.
"""

import os
import struct
import sys
import zlib

# Standard Windows 16-colour VGA palette, as (R, G, B), in index order.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 dark red
    (0x00, 0x80, 0x00),  # 2 dark green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]

# Character -> palette index.  '.' is transparent (AND mask 1, colour 0).
LEGEND = {
    'K': 0,   # black
    'r': 1,   # dark red
    'g': 2,   # dark green
    'o': 3,   # olive
    'n': 4,   # navy
    'p': 5,   # purple
    't': 6,   # teal
    's': 7,   # silver
    'd': 8,   # grey
    'R': 9,   # red
    'L': 10,  # lime
    'Y': 11,  # yellow
    'B': 12,  # blue
    'F': 13,  # fuchsia
    'A': 14,  # aqua
    'W': 15,  # white
}

# 32x32: window with navy title bar and two buttons; three shaded wavy
# threads (bright top edge, dark underside) across the white client area.
ICON_32 = [
    "................................",
    "................................",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnnnKd.",
    ".KnnnnnnnnnnnnnnnnnnnsssnsssnKd.",
    ".KnnnnnnnnnnnnnnnnnnnsssnsssnKd.",
    ".KnnnnnnnnnnnnnnnnnnnnnnnnnnnKd.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWKd.",
    ".KWWRRRWWWWWWWRRRWWWWWWWRRRWWKd.",
    ".KWRrrrRWWWWWRrrrRWWWWWRrrrRWKd.",
    ".KWrWWWrRWWWRrWWWrRWWWRrWWWrWKd.",
    ".KWWWWWWrRRRrWWWWWrRRRrWWWWWWKd.",
    ".KWWWWWWWrrrWWWWWWWrrrWWWWWWWKd.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWKd.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWKd.",
    ".KWWLLLWWWWWWWLLLWWWWWWWLLLWWKd.",
    ".KWLgggLWWWWWLgggLWWWWWLgggLWKd.",
    ".KWgWWWgLWWWLgWWWgLWWWLgWWWgWKd.",
    ".KWWWWWWgLLLgWWWWWgLLLgWWWWWWKd.",
    ".KWWWWWWWgggWWWWWWWgggWWWWWWWKd.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWKd.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWKd.",
    ".KWWBBBWWWWWWWBBBWWWWWWWBBBWWKd.",
    ".KWBnnnBWWWWWBnnnBWWWWWBnnnBWKd.",
    ".KWnWWWnBWWWBnWWWnBWWWBnWWWnWKd.",
    ".KWWWWWWnBBBnWWWWWnBBBnWWWWWWKd.",
    ".KWWWWWWWnnnWWWWWWWnnnWWWWWWWKd.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWKd.",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKd.",
    "..ddddddddddddddddddddddddddddd.",
    "................................",
    "................................",
]

# 16x16: redrawn by hand, not scaled: one-pixel waves, single button.
ICON_16 = [
    "KKKKKKKKKKKKKKK.",
    "KnnnnnnnnnnnnnKd",
    "KnnnnnnnnnnssnKd",
    "KnnnnnnnnnnnnnKd",
    "KWWWWWWWWWWWWWKd",
    "KWWRRRWWWRRRWWKd",
    "KWRWWWRRRWWWRWKd",
    "KWWWWWWWWWWWWWKd",
    "KWWLLLWWWLLLWWKd",
    "KWLWWWLLLWWWLWKd",
    "KWWWWWWWWWWWWWKd",
    "KWWBBBWWWBBBWWKd",
    "KWBWWWBBBWWWBWKd",
    "KWWWWWWWWWWWWWKd",
    "KKKKKKKKKKKKKKKd",
    ".ddddddddddddddd",
]


def parse(rows, size):
    """Return (indices, opaque) as top-down lists of rows."""
    assert len(rows) == size, "expected %d rows, got %d" % (size, len(rows))
    indices, opaque = [], []
    for y, row in enumerate(rows):
        assert len(row) == size, "row %d has %d pixels" % (y, len(row))
        indices.append([0 if c == '.' else LEGEND[c] for c in row])
        opaque.append([c != '.' for c in row])
    return indices, opaque


def pad4(data):
    return data + b'\0' * (-len(data) % 4)


def icon_image(rows, size):
    """Build one icon DIB: header, colour table, XOR bitmap, AND mask."""
    indices, opaque = parse(rows, size)
    xor = b''
    and_mask = b''
    for y in reversed(range(size)):  # DIBs are stored bottom-up
        line = indices[y]
        xor += pad4(bytes((line[x] << 4) | line[x + 1]
                          for x in range(0, size, 2)))
        bits = bytearray((size + 7) // 8)
        for x in range(size):
            if not opaque[y][x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_mask += pad4(bytes(bits))
    header = struct.pack('<IiiHHIIiiII',
                         40,                    # biSize
                         size, size * 2,        # biWidth, biHeight (XOR+AND)
                         1, 4,                  # biPlanes, biBitCount
                         0,                     # biCompression = BI_RGB
                         len(xor) + len(and_mask),  # biSizeImage
                         0, 0,                  # resolution, unused
                         0, 0)                  # biClrUsed, biClrImportant
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    return header + table + xor + and_mask


def build_ico():
    images = [(32, icon_image(ICON_32, 32)), (16, icon_image(ICON_16, 16))]
    assert len(images[0][1]) == 40 + 64 + 512 + 128 == 744
    assert len(images[1][1]) == 40 + 64 + 128 + 64 == 296
    out = struct.pack('<HHH', 0, 1, len(images))  # reserved, type=icon, count
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4,
                           len(data), offset)
        offset += len(data)
    out += b''.join(data for _, data in images)
    assert len(out) == 6 + 2 * 16 + 744 + 296 == 1078
    return out


def write_png(path, width, height, pixels):
    """Minimal truecolour PNG writer; pixels is a list of rows of RGB."""
    def chunk(kind, data):
        body = kind + data
        return (struct.pack('>I', len(data)) + body +
                struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF))
    raw = b''.join(b'\0' + bytes(c for px in row for c in px)
                   for row in pixels)
    png = (b'\x89PNG\r\n\x1a\n' +
           chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(raw, 9)) +
           chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(png)


def write_preview(path, scale=8, margin=16):
    """Both images scaled up, side by side, on a light grey background."""
    pics = [parse(ICON_32, 32), parse(ICON_16, 16)]
    width = margin + sum(len(p[0]) * scale + margin for p in pics)
    height = margin * 2 + 32 * scale
    bg = (0xE0, 0xE0, 0xE0)
    canvas = [[bg] * width for _ in range(height)]
    left = margin
    for indices, opaque in pics:
        size = len(indices)
        for y in range(size * scale):
            for x in range(size * scale):
                if opaque[y // scale][x // scale]:
                    canvas[margin + y][left + x] = \
                        PALETTE[indices[y // scale][x // scale]]
        left += size * scale + margin
    write_png(path, width, height, canvas)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'app.ico'), 'wb') as f:
        f.write(build_ico())
    if len(argv) == 3 and argv[1] == '--preview':
        write_preview(argv[2])
    elif len(argv) != 1:
        sys.exit('usage: make_icon.py [--preview out.png]')


if __name__ == '__main__':
    main(sys.argv)
