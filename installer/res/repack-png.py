#!/usr/bin/env python3
"""Rewrites 8-bit RGBA PNG files losslessly in fewer bytes.

rsvg-convert filters every row the same way and compresses at zlib's default
level; an icon of flat colours and gradients packs best with the filter that
leaves the fewest distinct bytes, which is tried here per image at zlib's
highest level. Only the image header and data are kept: the shell reads
nothing else from an icon's image.
"""
import struct
import sys
import zlib

BYTES_PER_PIXEL = 4


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    while pos + 8 <= len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        yield data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def predictor(kind, a, b, c):
    return (0, a, b, (a + b) >> 1, paeth(a, b, c))[kind]


def rows_of(header, compressed):
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError("only 8-bit non-interlaced RGBA images are repacked")
    raw = zlib.decompress(compressed)
    stride = width * BYTES_PER_PIXEL
    if len(raw) != height * (stride + 1):
        raise ValueError("image data does not match its header")
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind > 4:
            raise ValueError("unknown row filter %d" % kind)
        for x in range(stride):
            a = line[x - BYTES_PER_PIXEL] if x >= BYTES_PER_PIXEL else 0
            c = prev[x - BYTES_PER_PIXEL] if x >= BYTES_PER_PIXEL else 0
            line[x] = (line[x] + predictor(kind, a, prev[x], c)) & 255
        rows.append(bytes(line))
        prev = line
    return rows, stride


def filtered(kind, line, prev):
    out = bytearray(len(line))
    for x in range(len(line)):
        a = line[x - BYTES_PER_PIXEL] if x >= BYTES_PER_PIXEL else 0
        c = prev[x - BYTES_PER_PIXEL] if x >= BYTES_PER_PIXEL else 0
        out[x] = (line[x] - predictor(kind, a, prev[x], c)) & 255
    return bytes(out)


def packed(rows, stride):
    best = None
    for kind in range(5):
        data, prev = bytearray(), bytes(stride)
        for line in rows:
            data.append(kind)
            data += filtered(kind, line, prev)
            prev = line
        for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED):
            packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9, strategy)
            stream = packer.compress(bytes(data)) + packer.flush()
            if best is None or len(stream) < len(best):
                best = stream
    return best


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def repack(path):
    with open(path, "rb") as f:
        found = list(chunks(f.read()))
    header = next(body for kind, body in found if kind == b"IHDR")
    rows, stride = rows_of(header, b"".join(body for kind, body in found if kind == b"IDAT"))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", packed(rows, stride))
                + chunk(b"IEND", b""))


if __name__ == "__main__":
    for name in sys.argv[1:]:
        repack(name)
