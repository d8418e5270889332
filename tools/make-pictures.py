#!/usr/bin/env python3
"""Draw the two built-in pictures of picture mode and write them to
src/images/arch.png and src/images/ubuntu.jpg.

Both files have fixed sizes. Each is reached by tuning what is drawn: first
the strength of a texture (film grain on the portrait, paper fibre under the
drawing) is bisected until the file is just short of its size, then the seed
of that texture on a small part (the portrait's last rows, a bare corner of
the drawing) is searched until the size is exact. All
seeds are fixed, so a run reproduces the same bytes with the same zlib and
cjpeg. Needs Python 3 and cjpeg (libjpeg-turbo-progs).

Usage: make-pictures.py [png|jpeg] (both when not given)
"""

import os
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "pictures"))

import cartoon  # noqa: E402
import jpeg  # noqa: E402
import png  # noqa: E402
import portrait  # noqa: E402

OUT_DIR = os.path.join(os.path.dirname(HERE), "src", "images")

PNG_SIZE = 142212
PNG_IDATS = 18
PNG_LAST_IDAT = 2687
ZLIB_SIZE = (PNG_IDATS - 1) * png.IDAT_SIZE + PNG_LAST_IDAT
PORTRAIT_SEED = 1
GRAIN_SEED = 7
TAIL_ROWS = 40

JPEG_SIZE = 40534
JPEG_QUALITY = 80
PAPER_SEED = 5
PATCH = range(0, 64)

SEED_TRIES = 2000


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def bisect(size_of, lo, hi, target, steps):
    """The largest strength in [lo, hi] found whose size stays below target."""
    if size_of(hi) < target:
        raise SystemExit("even the strongest texture stays below %d bytes" % target)
    for _ in range(steps):
        mid = (lo + hi) / 2
        if size_of(mid) < target:
            lo = mid
        else:
            hi = mid
    return lo


def make_png():
    w, h = portrait.WIDTH, portrait.HEIGHT
    lum = portrait.draw(PORTRAIT_SEED)
    portrait.soften(lum)
    portrait.vignette(lum)
    body, tail = range(0, h - TAIL_ROWS), range(h - TAIL_ROWS, h)
    rgba = bytearray(w * h * 4)

    def stream_size(grain):
        portrait.to_rgba(lum, grain, GRAIN_SEED, rgba, range(h))
        size = len(png.compress(png.filter_rows(rgba, w, h), h))
        log("  grain %.7f: %d" % (grain, size))
        return size
    grain = bisect(stream_size, 0.0, 0.002, ZLIB_SIZE, 16)

    # Only the grain of the last rows changes now, so the compressor's state
    # after the rows above can be kept and copied for every try.
    portrait.to_rgba(lum, grain, GRAIN_SEED, rgba, body)
    filtered = png.filter_rows(rgba, w, h, body)
    head = zlib.compressobj(9)
    head_size = len(head.compress(b"".join(filtered[y] for y in body)))
    for seed in range(GRAIN_SEED + 1, GRAIN_SEED + 1 + SEED_TRIES):
        portrait.to_rgba(lum, grain, seed, rgba, tail)
        filtered.update(png.filter_rows(rgba, w, h, tail))
        z = head.copy()
        size = head_size + len(z.compress(b"".join(filtered[y] for y in tail)) + z.flush())
        if size == ZLIB_SIZE:
            break
    else:
        raise SystemExit("no grain seed gives a %d-byte stream" % ZLIB_SIZE)
    log("  grain %.7f, last rows' seed %d" % (grain, seed))
    data = png.container(w, h, png.compress(filtered, h))
    check_png(data, w, h)
    return data


def check_png(data, w, h):
    assert len(data) == PNG_SIZE, len(data)
    parts = png.chunks(data)
    kinds = [k for k, _ in parts]
    assert kinds == [b"IHDR"] + [b"IDAT"] * PNG_IDATS + [b"IEND"], kinds
    assert parts[0][1] == w.to_bytes(4, "big") + h.to_bytes(4, "big") + bytes([8, 6, 0, 0, 0])
    sizes = [len(p) for k, p in parts if k == b"IDAT"]
    assert sizes == [png.IDAT_SIZE] * (PNG_IDATS - 1) + [PNG_LAST_IDAT], sizes
    raw = zlib.decompress(b"".join(p for k, p in parts if k == b"IDAT"))
    stride = w * 4 + 1
    assert len(raw) == stride * h
    # Every row is Paeth-filtered and the alpha channel is constant, so each
    # row's alpha residues are 255 for the first pixel and 0 afterwards in the
    # first row, and 0 everywhere below.
    for y in range(h):
        row = raw[y * stride:(y + 1) * stride]
        assert row[0] == 4
        alphas = row[4::4]
        first = 255 if y == 0 else 0
        assert alphas[0] == first and not any(alphas[1:]), y


def make_jpeg():
    size = cartoon.SIZE
    cv = cartoon.draw()
    paper = cartoon.paper_texture(PAPER_SEED)

    def file_size(amount):
        n = len(jpeg.encode(cv.rgb(paper, amount), size, size, JPEG_QUALITY))
        log("  paper %.5f: %d" % (amount, n))
        return n
    amount = bisect(file_size, 0.0, 16.0, JPEG_SIZE, 18)

    # The search reseeds the paper of a bare corner only.
    rgb = cv.rgb(paper, amount)
    for seed in range(PAPER_SEED + 2, PAPER_SEED + 2 + SEED_TRIES, 2):
        cv.rgb(cartoon.paper_texture(seed), amount, rgb, PATCH, PATCH)
        data = jpeg.encode(rgb, size, size, JPEG_QUALITY)
        if len(data) == JPEG_SIZE:
            break
    else:
        raise SystemExit("no paper seed gives a %d-byte file" % JPEG_SIZE)
    log("  paper %.5f, corner seed %d" % (amount, seed))
    check_jpeg(data, size)
    return data


def check_jpeg(data, size):
    assert len(data) == JPEG_SIZE, len(data)
    parts = jpeg.segments(data)
    markers = [m for m, _ in parts]
    assert markers == [0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0x100, 0xD9], markers
    assert parts[0][1] == b"JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    side = size.to_bytes(2, "big")
    assert parts[3][1] == b"\x08" + side + side + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"


def main(argv):
    which = argv[1:] or ["png", "jpeg"]
    os.makedirs(OUT_DIR, exist_ok=True)
    if "png" in which:
        log("portrait")
        with open(os.path.join(OUT_DIR, "arch.png"), "wb") as f:
            f.write(make_png())
    if "jpeg" in which:
        log("drawing")
        with open(os.path.join(OUT_DIR, "ubuntu.jpg"), "wb") as f:
            f.write(make_jpeg())


if __name__ == "__main__":
    main(sys.argv)
