"""A minimal PNG writer: RGBA, 8 bits, IHDR + IDAT + IEND only."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
IDAT_SIZE = 8192


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def _paeth_row(row, prev, bpp):
    out = bytearray(len(row) + 1)
    out[0] = 4
    for i in range(len(row)):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
        out[i + 1] = (row[i] - pred) & 255
    return out


def filter_rows(rgba, width, height, rows=None):
    """Paeth-filtered scanlines, each with its filter byte; rows picks which
    rows to filter (all when None)."""
    stride = width * 4
    zero = bytes(stride)
    out = {}
    for y in (range(height) if rows is None else rows):
        row = rgba[y * stride:(y + 1) * stride]
        prev = rgba[(y - 1) * stride:y * stride] if y else zero
        out[y] = _paeth_row(row, prev, 4)
    return out


def compress(filtered, height):
    return zlib.compress(b"".join(filtered[y] for y in range(height)), 9)


def container(width, height, stream):
    """The whole file around a finished zlib stream."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    parts = [SIGNATURE, chunk(b"IHDR", ihdr)]
    for i in range(0, len(stream), IDAT_SIZE):
        parts.append(chunk(b"IDAT", stream[i:i + IDAT_SIZE]))
    parts.append(chunk(b"IEND", b""))
    return b"".join(parts)


def chunks(data):
    """The chunks after the signature as (type, payload) pairs, up to IEND;
    raises ValueError on a bad signature, a bad CRC or bytes after IEND."""
    if data[:8] != SIGNATURE:
        raise ValueError("no PNG signature")
    out = []
    i = 8
    while True:
        length = struct.unpack(">I", data[i:i + 4])[0]
        kind = data[i + 4:i + 8]
        payload = data[i + 8:i + 8 + length]
        crc = struct.unpack(">I", data[i + 8 + length:i + 12 + length])[0]
        if zlib.crc32(kind + payload) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in %r" % kind)
        out.append((kind, payload))
        i += 12 + length
        if kind == b"IEND":
            if i != len(data):
                raise ValueError("bytes after IEND")
            return out
