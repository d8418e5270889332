"""Signed-distance shapes and a small painter's-algorithm rasteriser.

A shape is a pair (dist, box): dist(x, y) is negative inside and roughly the
distance to the edge in pixels, box is (x0, y0, x1, y1) bounding the inside.
Working with distances gives anti-aliased edges, soft photographic edges and
drawn outlines from the same description.
"""

import math


def _box_union(boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def circle(cx, cy, r):
    def dist(x, y):
        return math.hypot(x - cx, y - cy) - r
    return dist, (cx - r, cy - r, cx + r, cy + r)


def ellipse(cx, cy, a, b, angle=0.0):
    """Ellipse with semi-axes a, b, turned by angle (radians, clockwise on screen)."""
    ca, sa = math.cos(angle), math.sin(angle)

    def dist(x, y):
        dx, dy = x - cx, y - cy
        u = (dx * ca + dy * sa) / a
        v = (-dx * sa + dy * ca) / b
        k0 = math.sqrt(u * u + v * v)
        if k0 < 1e-9:
            return -min(a, b)
        k1 = math.sqrt(u * u / (a * a) + v * v / (b * b))
        return k0 * (k0 - 1.0) / k1
    r = max(a, b)
    return dist, (cx - r, cy - r, cx + r, cy + r)


def capsule(x1, y1, x2, y2, r1, r2=None):
    """Segment from (x1, y1) to (x2, y2), radius r1 at the start tapering to r2."""
    if r2 is None:
        r2 = r1
    dx, dy = x2 - x1, y2 - y1
    ll = dx * dx + dy * dy or 1e-9

    def dist(x, y):
        t = ((x - x1) * dx + (y - y1) * dy) / ll
        t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
        return math.hypot(x - x1 - t * dx, y - y1 - t * dy) - (r1 + (r2 - r1) * t)
    r = max(r1, r2)
    return dist, (min(x1, x2) - r, min(y1, y2) - r, max(x1, x2) + r, max(y1, y2) + r)


def polyline(points, r1, r2=None):
    """A stroke along the points, its radius tapering from r1 to r2."""
    if r2 is None:
        r2 = r1
    n = len(points) - 1
    parts = [capsule(*points[i], *points[i + 1],
                     r1 + (r2 - r1) * i / n, r1 + (r2 - r1) * (i + 1) / n)
             for i in range(n)]
    return union(*parts)


def arc(cx, cy, r, a0, a1, w):
    """Ring of radius r and half-thickness w from angle a0 to a1 (radians,
    0 pointing right, growing clockwise on screen), with round ends."""
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]
    span = (a1 - a0) % (2 * math.pi)

    def dist(x, y):
        dx, dy = x - cx, y - cy
        rel = (math.atan2(dy, dx) - a0) % (2 * math.pi)
        if rel <= span:
            return abs(math.hypot(dx, dy) - r) - w
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w
    return dist, (cx - r - w, cy - r - w, cx + r + w, cy + r + w)


def polygon(points):
    """Closed polygon; sign by the even-odd rule."""
    pts = list(points)
    edges = [(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts))]

    def dist(x, y):
        best = 1e18
        inside = False
        for (ax, ay), (bx, by) in edges:
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey or 1e-9
            t = (wx * ex + wy * ey) / ll
            t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
            qx, qy = wx - ex * t, wy - ey * t
            d = qx * qx + qy * qy
            if d < best:
                best = d
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        d = math.sqrt(best)
        return -d if inside else d
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return dist, (min(xs), min(ys), max(xs), max(ys))


def bezier(p0, p1, p2, p3, steps=16):
    """Points along a cubic Bezier curve, both ends included."""
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def path(*segments, steps=16):
    """Points of consecutive cubic segments, each given as (p0, p1, p2, p3)."""
    out = []
    for seg in segments:
        pts = bezier(*seg, steps=steps)
        out.extend(pts if not out else pts[1:])
    return out


def union(*shapes):
    fns = [s[0] for s in shapes]
    boxes = [s[1] for s in shapes]

    def dist(x, y):
        return min(f(x, y) for f in fns)
    return dist, _box_union(boxes)


def smooth_union(k, *shapes):
    """Union that melts the shapes together over about k pixels."""
    fns = [s[0] for s in shapes]
    boxes = [s[1] for s in shapes]

    def dist(x, y):
        d = fns[0](x, y)
        for f in fns[1:]:
            e = f(x, y)
            h = max(k - abs(d - e), 0.0) / k
            d = min(d, e) - h * h * k * 0.25
        return d
    return dist, _box_union(boxes)


def intersect(a, b):
    fa, fb = a[0], b[0]
    ba, bb = a[1], b[1]

    def dist(x, y):
        return max(fa(x, y), fb(x, y))
    return dist, (max(ba[0], bb[0]), max(ba[1], bb[1]), min(ba[2], bb[2]), min(ba[3], bb[3]))


def subtract(a, b):
    fa, fb = a[0], b[0]

    def dist(x, y):
        return max(fa(x, y), -fb(x, y))
    return dist, a[1]


def scan(shape, width, height, margin):
    """(index, x, y, distance) for every pixel centre of a width x height
    canvas within margin pixels of the shape's box."""
    dist, box = shape
    x0 = max(0, int(math.floor(box[0] - margin)))
    y0 = max(0, int(math.floor(box[1] - margin)))
    x1 = min(width, int(math.ceil(box[2] + margin)) + 1)
    y1 = min(height, int(math.ceil(box[3] + margin)) + 1)
    for y in range(y0, y1):
        row = y * width
        py = y + 0.5
        for x in range(x0, x1):
            px = x + 0.5
            yield row + x, px, py, dist(px, py)


def hash01(x, y, seed):
    """Deterministic value in [0, 1) for an integer lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return h / 4294967296.0


def value_noise(x, y, scale, seed):
    """Smooth noise in [0, 1) with features about scale pixels apart."""
    fx, fy = x / scale, y / scale
    ix, iy = math.floor(fx), math.floor(fy)
    tx, ty = fx - ix, fy - iy
    tx = tx * tx * (3 - 2 * tx)
    ty = ty * ty * (3 - 2 * ty)
    a = hash01(ix, iy, seed)
    b = hash01(ix + 1, iy, seed)
    c = hash01(ix, iy + 1, seed)
    d = hash01(ix + 1, iy + 1, seed)
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty


class Rng:
    """A small xorshift generator, so the pictures don't depend on the
    interpreter's own random module."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & 0xFFFFFFFFFFFFFFFF or 1

    def next(self):
        s = self.state
        s ^= (s << 13) & 0xFFFFFFFFFFFFFFFF
        s ^= s >> 7
        s ^= (s << 17) & 0xFFFFFFFFFFFFFFFF
        self.state = s
        return s

    def uniform(self):
        return (self.next() >> 11) / 9007199254740992.0

    def gauss(self):
        """About normally distributed, mean 0 and deviation 1 (sum of four uniforms)."""
        return (self.uniform() + self.uniform() + self.uniform() + self.uniform() - 2.0) * 1.7320508
