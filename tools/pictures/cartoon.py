"""The drawn square picture: a red-haired figure kisses the cheek of a
long-haired, dark-haired one, who is left wondering under three blue
question marks, on beige paper.

Every shape is filled and outlined in ink, painted back to front.
"""

import math

from shapes import (arc, capsule, circle, ellipse, intersect, path, scan,
                    polygon, polyline, smooth_union, subtract, union, value_noise)

SIZE = 616

INK = (52, 34, 36)
PAPER = (238, 222, 192)
SKIN = (252, 218, 186)
SKIN_SHADE = (236, 184, 156)
BLUSH = (244, 150, 150)
RED_HAIR = (212, 64, 38)
RED_HAIR_LIGHT = (240, 120, 66)
DARK_HAIR = (40, 30, 42)
DARK_HAIR_LIGHT = (76, 60, 80)
GREEN = (88, 160, 112)
GREEN_SHADE = (64, 128, 90)
PLUM = (150, 96, 170)
PLUM_SHADE = (118, 72, 140)
BLUE = (44, 112, 222)
BLUE_LIGHT = (120, 176, 250)
WHITE = (255, 252, 246)
LIPS = (214, 84, 96)


class Canvas:
    def __init__(self, size, paper):
        self.size = size
        n = size * size
        self.r = [float(paper[0])] * n
        self.g = [float(paper[1])] * n
        self.b = [float(paper[2])] * n
        # How much of the bare paper still shows at each pixel.
        self.bare = [1.0] * n

    def paint(self, shape, fill, line=0.0, ink=INK):
        """Fill shape with fill (a colour or a function of x, y giving one),
        inside an ink outline line pixels wide."""
        r, g, b, bare = self.r, self.g, self.b, self.bare
        const = fill if isinstance(fill, tuple) else None
        for i, px, py, d in scan(shape, self.size, self.size, line + 2):
            outer = 0.5 - d
            if outer <= 0.0:
                continue
            if line > 0.0:
                a = 1.0 if outer >= 1.0 else outer
                r[i] += (ink[0] - r[i]) * a
                g[i] += (ink[1] - g[i]) * a
                b[i] += (ink[2] - b[i]) * a
                bare[i] *= 1.0 - a
                inner = outer - line
                if inner <= 0.0:
                    continue
            else:
                inner = outer
            c = const or fill(px, py)
            a = 1.0 if inner >= 1.0 else inner
            r[i] += (c[0] - r[i]) * a
            g[i] += (c[1] - g[i]) * a
            b[i] += (c[2] - b[i]) * a
            bare[i] *= 1.0 - a

    def stroke(self, shape, ink=INK):
        """A line drawn in ink only."""
        self.paint(shape, ink)

    def rgb(self, texture, amount, out=None, rows=None, cols=None):
        """The picture as RGB bytes, with the paper's texture (a function of
        x, y around 0) showing amount levels strong where the paper is bare.
        Given out, only the patch of rows and cols is written into it."""
        size = self.size
        if out is None:
            out = bytearray(size * size * 3)
        r, g, b, bare = self.r, self.g, self.b, self.bare
        for y in rows or range(size):
            for x in cols or range(size):
                i = y * size + x
                n = texture(x, y) * amount * bare[i] if bare[i] > 0.0 else 0.0
                o = 3 * i
                for k, v in ((0, r[i] + n), (1, g[i] + n), (2, b[i] + n * 0.8)):
                    out[o + k] = 0 if v <= 0.0 else 255 if v >= 254.5 else int(v + 0.5)
        return out


def _mix(c1, c2, t):
    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
    return (c1[0] + (c2[0] - c1[0]) * t, c1[1] + (c2[1] - c1[1]) * t, c1[2] + (c2[2] - c1[2]) * t)


def _cel(base, shade, cx, cy, radius):
    """Two-tone shading: lit inside the circle (cx, cy, radius), which sits
    off the shape towards the light, shadowed outside it."""
    def fill(x, y):
        return _mix(base, shade, (math.hypot(x - cx, y - cy) - radius) / 1.5 + 0.5)
    return fill


def question_mark(cx, cy, h, angle):
    """A question mark h pixels tall, centred on (cx, cy), leaning by angle."""
    ca, sa = math.cos(angle), math.sin(angle)

    def at(u, v):
        return cx + (u * ca - v * sa) * h, cy + (u * sa + v * ca) * h
    w = 0.075 * h
    hook_c = at(0.0, -0.22)
    hook = arc(hook_c[0], hook_c[1], 0.2 * h, math.pi * 1.0 + angle, math.pi * 0.5 + angle, w)
    stem = polyline([at(0.0, -0.02), at(0.0, 0.06), at(0.0, 0.16)], w, w * 0.9)
    dot = circle(*at(0.0, 0.38), w * 1.25)
    return union(hook, stem), dot


def heart(cx, cy, s):
    lobes = union(circle(cx - 0.5 * s, cy - 0.3 * s, 0.55 * s), circle(cx + 0.5 * s, cy - 0.3 * s, 0.55 * s))
    point = polygon([(cx - 1.02 * s, cy - 0.1 * s), (cx + 1.02 * s, cy - 0.1 * s), (cx, cy + 1.1 * s)])
    return smooth_union(0.3 * s, lobes, point)


def draw_dark_haired(cv):
    """The one being kissed: facing us, on the right, long dark hair."""
    hx, hy = 378.0, 280.0
    hair = _cel(DARK_HAIR_LIGHT, DARK_HAIR, hx + 40, hy - 50, 150)
    back_hair = smooth_union(30,
                             ellipse(hx, hy - 8, 112, 118),
                             polygon(path(((272, 300), (252, 420), (262, 520), (276, 616)))
                                     + [(482, 616)]
                                     + path(((482, 616), (494, 520), (500, 420), (484, 300)))))
    cv.paint(back_hair, hair, 3.5)

    neck = capsule(hx, 360, hx, 500, 28)
    cv.paint(neck, _cel(SKIN, SKIN_SHADE, hx + 20, 380, 30), 3.5)
    body = subtract(smooth_union(60, ellipse(hx + 6, 600, 186, 170), ellipse(hx, 520, 150, 70)),
                    ellipse(hx, 430, 40, 44))
    cv.paint(body, _cel(PLUM, PLUM_SHADE, hx + 60, 560, 180), 3.5)

    # Hair falling in front of the shoulders.
    for pts in (path(((hx - 76, 320), (hx - 98, 420), (hx - 80, 500), (hx - 100, 616))),
                path(((hx + 76, 320), (hx + 100, 420), (hx + 84, 500), (hx + 106, 616)))):
        cv.paint(polyline(pts, 24, 34), hair, 3.5)

    head = smooth_union(24, ellipse(hx, hy, 84, 96), ellipse(hx, hy + 48, 58, 48))
    cv.paint(head, _cel(SKIN, SKIN_SHADE, hx + 22, hy - 22, 104), 3.5)

    # Fringe across the forehead, parted to one side, and the shine on it.
    fringe = intersect(ellipse(hx, hy - 14, 96, 106),
                       polygon(path(((hx - 96, hy + 10), (hx - 80, hy - 50), (hx - 40, hy - 40), (hx - 10, hy - 62)),
                                    ((hx - 10, hy - 62), (hx + 30, hy - 30), (hx + 70, hy - 40), (hx + 96, hy + 10)))
                               + [(hx + 120, hy - 140), (hx - 120, hy - 140)]))
    cv.paint(fringe, hair, 3.5)
    cv.paint(arc(hx, hy - 10, 86, math.pi * 1.22, math.pi * 1.42, 5), DARK_HAIR_LIGHT)
    cv.paint(arc(hx, hy - 10, 86, math.pi * 1.55, math.pi * 1.78, 5), DARK_HAIR_LIGHT)

    # Wide, surprised eyes glancing towards the kiss.
    for ex in (hx - 36, hx + 34):
        cv.paint(ellipse(ex, hy + 8, 19, 25), WHITE, 3.0)
        cv.paint(ellipse(ex - 7, hy + 12, 9.5, 12), INK)
        cv.paint(circle(ex - 4, hy + 6, 3.5), WHITE)
    # Raised brows.
    cv.stroke(polyline(path(((hx - 58, hy - 30), (hx - 48, hy - 46), (hx - 30, hy - 48), (hx - 18, hy - 40))), 3.6, 2.4))
    cv.stroke(polyline(path(((hx + 16, hy - 40), (hx + 28, hy - 50), (hx + 46, hy - 48), (hx + 56, hy - 32))), 3.6, 2.4))
    # Blush and a small, astonished mouth.
    cv.paint(ellipse(hx - 54, hy + 46, 17, 9), BLUSH)
    cv.paint(ellipse(hx + 52, hy + 46, 17, 9), BLUSH)
    cv.paint(ellipse(hx + 2, hy + 70, 9, 11), LIPS, 3.0)
    cv.stroke(polyline([(hx - 6, hy + 40), (hx - 2, hy + 44)], 2.0))


def _curls(cx, cy, a, b, angle, a0, a1, count, r):
    """Round curls set along part of an ellipse's outline, from angle a0 to a1."""
    ca, sa = math.cos(angle), math.sin(angle)
    out = []
    for k in range(count):
        t = a0 + (a1 - a0) * k / (count - 1)
        u, v = a * math.cos(t), b * math.sin(t)
        out.append(circle(cx + u * ca - v * sa, cy + u * sa + v * ca, r * (0.85 + 0.3 * ((k * 7) % 5) / 4)))
    return out


def draw_red_haired(cv):
    """The one kissing: on the left, turned towards the other's cheek."""
    hx, hy = 224.0, 298.0
    red = _cel(RED_HAIR_LIGHT, RED_HAIR, hx + 40, hy - 70, 120)

    neck = capsule(hx - 6, 370, hx - 12, 510, 30)
    cv.paint(neck, _cel(SKIN, SKIN_SHADE, hx + 14, 390, 32), 3.5)
    body = subtract(smooth_union(60, ellipse(hx - 24, 620, 190, 176), ellipse(hx - 16, 536, 150, 70)),
                    ellipse(hx - 12, 446, 42, 44))
    cv.paint(body, _cel(GREEN, GREEN_SHADE, hx + 40, 560, 180), 3.5)

    # Curly hair round the back and the top of the head.
    back_hair = smooth_union(10, ellipse(hx - 16, hy - 6, 90, 92, -0.15),
                             *_curls(hx - 16, hy - 6, 90, 92, -0.15, math.pi * 0.55, math.pi * 1.75, 13, 24))
    cv.paint(back_hair, red, 3.5)

    # Head turned in profile: nose and puckered lips push out of the outline.
    head = smooth_union(10, ellipse(hx, hy, 80, 88, -0.15), circle(hx + 84, hy + 4, 9),
                        circle(hx + 84, hy + 36, 10), ellipse(hx + 36, hy + 60, 40, 26))
    cv.paint(head, _cel(SKIN, SKIN_SHADE, hx + 30, hy - 10, 92), 3.5)
    cv.paint(ellipse(hx - 38, hy + 18, 13, 20, 0.1), SKIN_SHADE, 3.0)
    cv.stroke(arc(hx - 38, hy + 18, 7, math.pi * 1.3, math.pi * 0.7, 2.0))

    # Curly fringe along the hairline, clipped to the hair's outline.
    hairline = [(hx - 62, hy - 24, 18), (hx - 40, hy - 52, 22), (hx - 8, hy - 70, 22),
                (hx + 28, hy - 76, 20), (hx + 58, hy - 70, 16), (hx + 78, hy - 54, 12)]
    fringe = intersect(smooth_union(6, ellipse(hx - 24, hy - 66, 80, 40, -0.15),
                                    *[circle(cx, cy, r) for cx, cy, r in hairline]),
                       ellipse(hx - 12, hy - 8, 96, 98, -0.15))
    cv.paint(fringe, red, 3.5)
    cv.paint(arc(hx - 10, hy - 10, 80, math.pi * 1.35, math.pi * 1.6, 4.5), RED_HAIR_LIGHT)

    # Closed eye with lashes, brow, blush and the puckered lips on the cheek.
    cv.stroke(arc(hx + 46, hy - 2, 14, math.pi * 0.15, math.pi * 0.85, 2.6))
    for k in range(3):
        cv.stroke(capsule(hx + 36 + 10 * k, hy + 11, hx + 33 + 11 * k, hy + 19, 1.6))
    cv.stroke(polyline(path(((hx + 30, hy - 26), (hx + 40, hy - 34), (hx + 56, hy - 34), (hx + 66, hy - 26))), 3.4, 2.2))
    cv.paint(ellipse(hx + 40, hy + 38, 16, 9), BLUSH)
    cv.paint(ellipse(hx + 88, hy + 37, 7.5, 9.5, 0.2), LIPS, 2.6)


def paper_texture(seed):
    """Fibres of the paper: fine mottle over a broader cloudiness, around 0."""
    def texture(x, y):
        return (value_noise(x, y, 2.5, seed) - 0.5) + 0.6 * (value_noise(x, y, 11.0, seed + 1) - 0.5)
    return texture


def draw():
    cv = Canvas(SIZE, PAPER)
    draw_dark_haired(cv)
    draw_red_haired(cv)
    cv.paint(heart(262, 178, 18), LIPS, 3.0)
    for cx, cy, h, ang in ((470, 110, 120, 0.18), (556, 190, 86, 0.32), (560, 64, 64, -0.1)):
        hook, dot = question_mark(cx, cy, h, ang)
        cv.paint(hook, BLUE, 3.5)
        cv.paint(dot, BLUE, 3.5)
    return cv
