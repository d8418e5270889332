"""Baseline JPEG through cjpeg, and a reader of the marker layout."""

import subprocess

# Without -optimize and -progressive cjpeg writes one DQT per table, the
# standard DHT tables one segment each, and a single sequential scan.
CJPEG = ["cjpeg", "-baseline", "-sample", "2x2,1x1,1x1", "-dct", "int"]


def encode(rgb, width, height, quality):
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb)
    return subprocess.run(CJPEG + ["-quality", str(quality)], input=ppm,
                          capture_output=True, check=True).stdout


def segments(data):
    """The markers after SOI as (marker, payload) pairs, the scan's entropy-coded
    data as the payload of a pseudo marker 0x100, up to EOI; raises ValueError
    on anything malformed or on bytes after EOI."""
    if data[:2] != b"\xff\xd8":
        raise ValueError("no SOI")
    out = []
    i = 2
    while True:
        if data[i] != 0xFF:
            raise ValueError("no marker at %d" % i)
        marker = data[i + 1]
        if marker == 0xD9:
            out.append((marker, b""))
            if i + 2 != len(data):
                raise ValueError("bytes after EOI")
            return out
        length = int.from_bytes(data[i + 2:i + 4], "big")
        out.append((marker, data[i + 4:i + 2 + length]))
        i += 2 + length
        if marker == 0xDA:
            j = i
            # Inside a scan only stuffed zeros and restart markers follow 0xFF.
            while not (data[j] == 0xFF and data[j + 1] != 0 and not 0xD0 <= data[j + 1] <= 0xD7):
                j += 1
            out.append((0x100, data[i:j]))
            i = j
