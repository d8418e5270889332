"""The sepia studio portrait: a man in a dark suit and tie, head and shoulders,
on a dark backdrop lit from the right.

The drawing is made in one luminance channel (0 dark .. 1 bright) as an old
print would be, then toned to sepia; film grain is added last so that its
strength alone decides how much the file compresses.
"""

import math

from shapes import (Rng, capsule, circle, ellipse, intersect, path, scan,
                    polygon, polyline, smooth_union, union, value_noise)

WIDTH, HEIGHT = 456, 486

# Key light from the right, a little above the sitter and in front of him.
_LIGHT = (0.62, -0.38, 0.68)
_LN = math.sqrt(sum(c * c for c in _LIGHT))
LIGHT = tuple(c / _LN for c in _LIGHT)


def _clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def _smooth(e0, e1, v):
    t = _clamp((v - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def _gauss(x, y, cx, cy, sx, sy):
    dx, dy = (x - cx) / sx, (y - cy) / sy
    q = dx * dx + dy * dy
    return math.exp(-0.5 * q) if q < 16 else 0.0


def paint(lum, shape, shade, soft=1.0):
    """Composite shade(x, y) into lum wherever shape covers, edges blurred
    over about soft pixels."""
    for i, px, py, d in scan(shape, WIDTH, HEIGHT, soft * 2 + 1):
        c = 0.5 - d / soft
        if c <= 0.0:
            continue
        v = shade(px, py)
        if c >= 1.0:
            lum[i] = v
        else:
            lum[i] += (v - lum[i]) * c


def _lambert(nx, ny, nz):
    return max(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])


def _dome(x, y, cx, cy, a, b):
    """Normal of an ellipsoid seen face on, at a point of its outline ellipse."""
    u = _clamp((x - cx) / a, -1.0, 1.0)
    v = _clamp((y - cy) / b, -1.0, 1.0)
    w = 1.0 - u * u - v * v
    return u, v, math.sqrt(w) if w > 0 else 0.0


def background(x, y, seed):
    glow = math.exp(-((x - 430) ** 2 + (y - 170) ** 2) / (2 * 190.0 ** 2))
    fall = 0.035 * (1 - y / HEIGHT)
    # A painted studio backdrop: soft mottling of the canvas.
    mottle = value_noise(x, y, 40.0, seed) * 0.6 + value_noise(x, y, 13.0, seed + 1) * 0.4 - 0.5
    return (0.05 + fall + 0.42 * glow) * (1 + 0.35 * mottle)


# Head geometry shared by the skin and its features.
HX, HY, HA, HB = 228.0, 172.0, 74.0, 97.0


def _skin(x, y):
    nx, ny, nz = _dome(x, y, HX, HY + 6, HA + 6, HB + 10)
    lit = _lambert(nx, ny, nz)
    v = 0.15 + 0.74 * lit ** 1.1
    shine = lit ** 18 * 0.12
    v += shine
    # Rim of light catching the lit cheek and temple.
    v += 0.10 * _smooth(0.75, 0.95, nx) * (1 - abs(ny))
    return v


def _face_features(x, y, v, seed):
    """Darken and lighten the skin where eyes, nose and mouth sit."""
    # Skin is never even: a faint blotchiness over the whole face.
    m = 1.0 + 0.06 * (value_noise(x, y, 9.0, seed) - 0.5) + 0.03 * (value_noise(x, y, 2.5, seed + 1) - 0.5)
    # Eye sockets and the shadow the brow throws.
    m -= 0.42 * _gauss(x, y, 193, 160, 19, 11)
    m -= 0.30 * _gauss(x, y, 263, 160, 18, 10)
    # Shadow cast by the nose onto the far cheek, and under it.
    m -= 0.38 * _gauss(x, y, 214, 196, 7, 20)
    m -= 0.45 * _gauss(x, y, 228, 222, 15, 4)
    # Under the lower lip and the chin.
    m -= 0.35 * _gauss(x, y, 228, 252, 16, 4)
    m -= 0.20 * _gauss(x, y, 200, 235, 10, 22)
    # Temple and cheekbone hollows, on both sides.
    m -= 0.20 * _gauss(x, y, 172, 205, 12, 24)
    m -= 0.12 * _gauss(x, y, 282, 222, 10, 16)
    # Bags under the eyes and the folds from the nose to the mouth.
    m -= 0.10 * _gauss(x, y, 196, 178, 12, 4)
    m -= 0.07 * _gauss(x, y, 262, 178, 12, 4)
    for t in range(5):
        m -= 0.06 * _gauss(x, y, 210 - 3 * t, 212 + 6 * t, 3.5, 4)
        m -= 0.07 * _gauss(x, y, 248 + 3 * t, 212 + 6 * t, 3, 4)
    v *= max(m, 0.05)
    # Highlights: ridge and tip of the nose, lit cheekbone, forehead, chin.
    v += 0.20 * _gauss(x, y, 236, 185, 4, 16)
    v += 0.22 * _gauss(x, y, 236, 208, 6, 5)
    v += 0.10 * _gauss(x, y, 272, 196, 14, 10)
    v += 0.08 * _gauss(x, y, 245, 120, 26, 14)
    v += 0.10 * _gauss(x, y, 234, 258, 10, 5)
    # Nostrils.
    v *= 1 - 0.65 * _gauss(x, y, 219, 214, 4, 2.5)
    v *= 1 - 0.55 * _gauss(x, y, 241, 214, 4, 2.5)
    return v


def _ear(cx, cy, lit):
    def shade(x, y):
        base = 0.18 + 0.52 * lit
        inner = _gauss(x, y, cx, cy, 6, 14)
        return base * (1 - 0.45 * inner)
    return shade


def _hair(seed):
    def shade(x, y):
        nx, ny, nz = _dome(x, y, HX, HY - 10, HA + 12, HB + 8)
        lit = _lambert(nx, ny, nz)
        # Combed strands: noise stretched along the comb direction.
        strand = value_noise(x * 0.35 + y * 1.6, y * 0.35 - x * 0.2, 3.0, seed)
        sheen = _gauss(x, y, 262, 86, 26, 12) * 0.32 + _gauss(x, y, 290, 120, 10, 16) * 0.12
        return 0.05 + 0.12 * lit + 0.07 * strand + sheen * (0.6 + 0.8 * strand)
    return shade


def _eye(cx, cy, lit):
    """Sclera, iris, pupil and catchlight of one eye."""
    white = ellipse(cx, cy, 14, 5.8)
    iris = intersect(circle(cx + 1.5, cy, 6.2), ellipse(cx, cy, 14, 5.8))

    def sclera(x, y):
        return (0.35 + 0.35 * lit) * (1 - 0.35 * _gauss(x, y, cx, cy - 4, 10, 2))

    def iris_shade(x, y):
        r = math.hypot(x - cx - 1.5, y - cy)
        v = 0.13 + 0.08 * lit * _smooth(1.5, 5.5, r)
        v += 0.55 * _gauss(x, y, cx + 3.5, cy - 1.8, 1.1, 1.1)
        return v
    return [(white, sclera, 1.0), (iris, iris_shade, 0.8)]


def _brow(points, lit):
    shape = polyline(points, 3.6, 2.0)

    def shade(x, y):
        return 0.06 + 0.10 * lit
    return shape, shade, 1.6


def _jacket_shade(seed):
    def shade(x, y):
        lit = _smooth(120, 430, x)
        v = 0.05 + 0.15 * lit
        # Rounded shoulders catch the light along their top.
        v += 0.16 * _gauss(x, y, 375, 375, 45, 22) + 0.05 * _gauss(x, y, 80, 380, 40, 20)
        # Cloth weave and folds.
        v += 0.03 * value_noise(x, y, 2.0, seed) + 0.04 * value_noise(x * 0.5, y * 2, 14.0, seed + 1)
        return v
    return shade


def _shirt(x, y):
    lit = _smooth(180, 280, x)
    v = 0.58 + 0.30 * lit
    v -= 0.30 * _gauss(x, y, 228, 318, 40, 8)
    return v


def _tie(seed):
    def shade(x, y):
        lit = _smooth(200, 260, x)
        v = 0.12 + 0.10 * lit
        # Woven diagonal stripes.
        s = math.sin((x + y * 0.9) * 0.42)
        v += 0.05 * _smooth(0.55, 0.9, s)
        v += 0.03 * value_noise(x, y, 1.5, seed)
        return v
    return shade


def draw(seed=1):
    """The portrait as a list of luminances, row after row."""
    lum = [0.0] * (WIDTH * HEIGHT)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            lum[y * WIDTH + x] = background(x + 0.5, y + 0.5, seed)

    # Jacket: shoulders falling away from the collar to the edges of the frame.
    jacket = polygon(path(((160, 292), (120, 306), (60, 318), (34, 342)),
                          ((34, 342), (12, 362), (0, 420), (-10, 500)))
                     + [(466, 500)]
                     + path(((466, 500), (456, 420), (444, 362), (422, 342)),
                            ((422, 342), (396, 318), (336, 306), (296, 292))))
    paint(lum, jacket, _jacket_shade(seed + 11), 1.6)

    # Shirt front, collar points and the tie.
    paint(lum, polygon([(188, 300), (268, 300), (262, 380), (236, 486), (220, 486), (194, 380)]), _shirt, 1.0)
    neck = smooth_union(8, capsule(228, 250, 228, 318, 40), ellipse(228, 318, 44, 10))

    def neck_shade(x, y):
        nx = _clamp((x - 228) / 46, -1, 1)
        v = 0.10 + 0.55 * _lambert(nx, 0.1, math.sqrt(max(0.0, 1 - nx * nx)))
        v *= 1 - 0.55 * _smooth(290, 250, y)
        return v
    paint(lum, neck, neck_shade, 1.5)

    collar_l = polygon([(196, 296), (226, 326), (210, 352), (186, 312)])
    collar_r = polygon([(260, 296), (230, 326), (246, 352), (270, 312)])
    paint(lum, collar_l, lambda x, y: 0.62 - 0.15 * _gauss(x, y, 205, 340, 10, 8), 1.0)
    paint(lum, collar_r, lambda x, y: 0.86 - 0.12 * _gauss(x, y, 250, 340, 10, 8), 1.0)
    knot = polygon([(217, 322), (239, 322), (242, 346), (214, 346)])
    blade = polygon([(214, 344), (242, 344), (254, 440), (228, 486), (202, 440)])
    paint(lum, union(knot, blade), _tie(seed + 21), 1.0)
    paint(lum, capsule(214, 346, 242, 346, 0.8), lambda x, y: 0.06, 1.2)

    # Lapels: the jacket closes over the shirt below the tie knot.
    lapel_l = polygon([(188, 300), (146, 326), (160, 346), (140, 358), (210, 486), (222, 486), (194, 380)])
    lapel_r = polygon([(268, 300), (310, 326), (296, 346), (316, 358), (246, 486), (234, 486), (262, 380)])
    jshade = _jacket_shade(seed + 11)
    paint(lum, lapel_l, lambda x, y: jshade(x, y) * 0.75, 1.2)
    paint(lum, lapel_r, lambda x, y: jshade(x, y) * 1.2 + 0.05, 1.2)
    # Lapel edges: the lit side catches a thin line of light, the roll of the
    # lapel throws a soft shadow onto the chest.
    paint(lum, polyline([(262, 380), (268, 300), (310, 326), (296, 346), (316, 358), (246, 486)], 0.8),
          lambda x, y: 0.32, 1.4)
    paint(lum, polyline([(140, 358), (210, 486)], 3.0), lambda x, y: 0.04, 5.0)
    paint(lum, polyline([(316, 358), (246, 486)], 0.8), lambda x, y: 0.12, 3.0)

    # Ears, then the head over them.
    paint(lum, ellipse(153, 190, 14, 27, -0.12), _ear(153, 190, 0.05), 1.4)
    paint(lum, ellipse(303, 190, 14, 27, 0.12), _ear(303, 190, 0.85), 1.4)
    head = smooth_union(20, ellipse(HX, HY, HA, HB), ellipse(HX, HY + 62, 52, 36))
    paint(lum, head, lambda x, y: _face_features(x, y, _skin(x, y), seed + 51), 1.4)

    # Hair: a cap above the hairline, parted on his right.
    crown = smooth_union(24, ellipse(HX + 3, HY - 56, HA + 5, HB - 26),
                         ellipse(HX, HY - 14, HA + 7, HB - 12),
                         ellipse(HX + 28, HY - 66, 44, 30, 0.25))
    hairline = polygon(path(((130, 190), (140, 150), (150, 118), (182, 108)),
                            ((182, 108), (215, 98), (260, 96), (290, 112)),
                            ((290, 112), (312, 126), (315, 160), (326, 190)))
                       + [(330, 20), (126, 20)])
    hair = intersect(crown, hairline)
    paint(lum, hair, _hair(seed + 31), 2.0)

    # Eyes, brows, mouth and moustache.
    for shape, shade, soft in _eye(194, 164, 0.25) + _eye(262, 164, 0.8):
        paint(lum, shape, shade, soft)
    for points, lit in (([(172, 150), (186, 143), (200, 142), (212, 146)], 0.2),
                        ([(244, 146), (256, 142), (270, 142), (284, 149)], 0.7)):
        shape, shade, soft = _brow(points, lit)
        paint(lum, shape, shade, soft)
    # Upper eyelid creases.
    paint(lum, polyline([(182, 160), (194, 157), (206, 160)], 1.0), lambda x, y: 0.10, 1.4)
    paint(lum, polyline([(250, 160), (262, 157), (274, 160)], 1.0), lambda x, y: 0.25, 1.4)

    moustache = smooth_union(6, polyline([(228, 224), (212, 226), (198, 236)], 5.5, 2.5),
                             polyline([(228, 224), (244, 226), (258, 236)], 5.5, 2.5))

    def moustache_shade(x, y):
        return 0.05 + 0.14 * _smooth(215, 258, x) + 0.04 * value_noise(x * 1.5, y * 0.5, 1.5, seed + 41)
    paint(lum, moustache, moustache_shade, 1.5)
    lips = polyline([(208, 240), (228, 242), (250, 239)], 1.6, 1.3)
    paint(lum, lips, lambda x, y: 0.10 + 0.12 * _smooth(210, 250, x), 1.6)
    lower = ellipse(230, 247, 17, 4.5)
    paint(lum, lower, lambda x, y: 0.28 + 0.30 * _smooth(212, 250, x) + 0.12 * _gauss(x, y, 236, 246, 5, 2), 2.0)
    return lum


def soften(lum):
    """A light blur, the softness of an old lens and print."""
    w = WIDTH
    src = lum[:]
    for y in range(1, HEIGHT - 1):
        for x in range(1, w - 1):
            i = y * w + x
            lum[i] = (src[i] * 4 + src[i - 1] + src[i + 1] + src[i - w] + src[i + w]) * 0.125


def vignette(lum):
    """Darken the corners as an old lens does."""
    cx, cy = WIDTH / 2, HEIGHT / 2
    for y in range(HEIGHT):
        for x in range(WIDTH):
            r = math.hypot((x - cx) / cx, (y - cy) / cy)
            lum[y * WIDTH + x] *= 1 - 0.35 * _smooth(0.75, 1.45, r)


# Sepia print tones from the deepest shadow to the paper white.
SEPIA = [(0.00, (14, 9, 5)), (0.20, (58, 38, 22)), (0.45, (122, 88, 56)),
         (0.70, (186, 150, 108)), (0.88, (226, 203, 165)), (1.00, (246, 236, 214))]


def _tone_table(steps=1024):
    out = []
    for i in range(steps + 1):
        v = i / steps
        for (a, ca), (b, cb) in zip(SEPIA, SEPIA[1:]):
            if v <= b:
                t = (v - a) / (b - a)
                out.append(tuple(int(round(p + (q - p) * t)) for p, q in zip(ca, cb)))
                break
    return out


TONES = _tone_table()


def to_rgba(lum, grain, seed, out, rows):
    """Sepia-tone the luminances of the given rows into the RGBA buffer out,
    with film grain of the given strength drawn from seed."""
    rng = Rng(seed)
    n = len(TONES) - 1
    i = rows.start * WIDTH * 4
    for v in lum[rows.start * WIDTH:rows.stop * WIDTH]:
        # Grain shows most in the mid tones, as on a print.
        g = v + grain * rng.gauss() * (0.35 + v * (1.0 - v) * 2.6)
        g = 0.0 if g < 0.0 else 1.0 if g > 1.0 else g
        r, gg, b = TONES[int(g * n + 0.5)]
        out[i] = r
        out[i + 1] = gg
        out[i + 2] = b
        out[i + 3] = 255
        i += 4
