#!/usr/bin/env python3
"""Compares two folders of PNG screenshots pixel by pixel.

    tools/screenshots/compare_screenshots.py BEFORE_DIR AFTER_DIR

Every PNG under either folder is matched by its path relative to the folder. For each pair it
prints the number of differing pixels and, when there are any, the box that holds them and the
largest channel difference. Exit status 0 when every picture is in both folders with identical
pixels, 1 otherwise. Standard library only, so it runs anywhere the app is built.
"""

import struct
import sys
import zlib
from pathlib import Path

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # PNG colour type -> samples per pixel


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rows of RGBA bytes) for 8-bit non-interlaced PNGs."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, palette, trns = 8, [], None, None
    width = height = depth = ctype = interlace = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if depth != 8 or interlace != 0 or ctype not in CHANNELS:
        raise ValueError("only 8-bit non-interlaced PNGs are supported")
    bpp = CHANNELS[ctype]
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        f = raw[base]
        line = bytearray(raw[base + 1:base + 1 + stride])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif f == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + paeth(left, prev[i], upleft)) & 0xFF
        rows.append(to_rgba(line, ctype, palette, trns))
        prev = line
    return width, height, rows


def to_rgba(line, ctype, palette, trns):
    if ctype == 6:
        return bytes(line)
    out = bytearray()
    if ctype == 2:
        for i in range(0, len(line), 3):
            out += line[i:i + 3] + b"\xff"
    elif ctype == 0:
        for v in line:
            out += bytes((v, v, v, 255))
    elif ctype == 4:
        for i in range(0, len(line), 2):
            v, a = line[i], line[i + 1]
            out += bytes((v, v, v, a))
    elif ctype == 3:
        for v in line:
            a = trns[v] if trns and v < len(trns) else 255
            out += palette[v * 3:v * 3 + 3] + bytes((a,))
    return bytes(out)


def compare(a, b):
    """A line describing how the two pictures differ, and whether they are identical."""
    if Path(a).read_bytes() == Path(b).read_bytes():
        return "identical", True
    wa, ha, ra = read_png(a)
    wb, hb, rb = read_png(b)
    if (wa, ha) != (wb, hb):
        return f"size {wa}x{ha} against {wb}x{hb}", False
    count, worst = 0, 0
    box = [wa, ha, -1, -1]
    for y in range(ha):
        if ra[y] == rb[y]:
            continue
        rowa, rowb = ra[y], rb[y]
        for x in range(wa):
            pa, pb = rowa[4 * x:4 * x + 4], rowb[4 * x:4 * x + 4]
            if pa != pb:
                count += 1
                worst = max(worst, max(abs(p - q) for p, q in zip(pa, pb)))
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    if count == 0:
        return "identical", True
    return (f"{count} pixels differ, within x {box[0]}..{box[2]}, y {box[1]}..{box[3]}, "
            f"largest channel difference {worst}"), False


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before, after = Path(argv[1]), Path(argv[2])
    for d in (before, after):
        if not d.is_dir():
            print(f"compare_screenshots: {d} is not a folder", file=sys.stderr)
            return 2
    names = sorted({p.relative_to(before) for p in before.rglob("*.png")} |
                   {p.relative_to(after) for p in after.rglob("*.png")})
    if not names:
        print("compare_screenshots: no PNG files in either folder", file=sys.stderr)
        return 2
    same = 0
    for name in names:
        a, b = before / name, after / name
        if not a.exists() or not b.exists():
            print(f"{name}: only in {before if a.exists() else after}")
            continue
        try:
            line, identical = compare(a, b)
        except (OSError, ValueError, zlib.error) as e:
            line, identical = f"cannot read: {e}", False
        print(f"{name}: {line}")
        same += identical
    print(f"{same} of {len(names)} screenshots identical")
    return 0 if same == len(names) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
