"""Small vector-style drawing kit for the game's sprites.

Shapes are rasterised at SS times the final size into boolean masks; parts are painted back to
front, each with a dark outline (the mask grown by a disk), a flat fill, one darker shade on the
side away from the light (upper left) and an optional highlight. `Canvas.image` downsamples to
the final size, keeps a pixel only where at least half of it is covered and paints the rest
exact magenta, so the game's colour key leaves no fringe.
"""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SS = 4
MAGENTA = (255, 0, 255)
INK = (38, 28, 52)
WHITE = (255, 255, 255)
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def near_magenta(rgb):
    """True for colours a viewer would read as the key colour (exact magenta excluded)."""
    r, g, b = (int(c) for c in rgb)
    return (r, g, b) != MAGENTA and max(255 - r, g, 255 - b) <= 64


def shift(mask, dx, dy):
    """out[y, x] = mask[y + dy, x + dx], False outside."""
    h, w = mask.shape
    out = np.zeros_like(mask)
    ys, yd = (slice(dy, h), slice(0, h - dy)) if dy >= 0 else (slice(0, h + dy), slice(-dy, h))
    xs, xd = (slice(dx, w), slice(0, w - dx)) if dx >= 0 else (slice(0, w + dx), slice(-dx, w))
    out[yd, xd] = mask[ys, xs]
    return out


def dilate(mask, r):
    """Grows a mask by a disk of radius r (in mask pixels)."""
    r = int(round(r))
    if r <= 0:
        return mask.copy()
    rows = [mask]
    for w in range(1, r + 1):  # rows[w]: grown horizontally by w
        rows.append(rows[-1] | shift(mask, w, 0) | shift(mask, -w, 0))
    out = np.zeros_like(mask)
    for dy in range(-r, r + 1):
        out |= shift(rows[int(math.sqrt(r * r - dy * dy))], 0, dy)
    return out


def erode(mask, r):
    return ~dilate(~mask, r)


def lighter(c, k=0.45):
    return tuple(int(round(v + (255 - v) * k)) for v in c)


def darker(c, k=0.72):
    return tuple(int(round(v * k)) for v in c)


class Canvas:
    """A square sprite of `size` pixels drawn at SS times that size."""

    def __init__(self, size, ink_width=None):
        self.size = size
        self.n = size * SS
        self.rgb = np.zeros((self.n, self.n, 3), np.float32)
        self.cov = np.zeros((self.n, self.n), bool)
        # Outline width in final pixels: 2.5 at 128, 2 at 64, 1.5 at 32.
        self.ow = ink_width if ink_width is not None else max(1.5, min(2.5, size / 40))

    # ---- masks; coordinates in final pixels -------------------------------------------------
    def _new(self):
        img = Image.new("L", (self.n, self.n), 0)
        return img, ImageDraw.Draw(img)

    def _pts(self, pts):
        return [(x * SS, y * SS) for x, y in pts]

    @staticmethod
    def _done(img):
        return np.asarray(img) >= 128

    def poly(self, pts):
        img, d = self._new()
        d.polygon(self._pts(pts), fill=255)
        return self._done(img)

    def ellipse(self, cx, cy, rx, ry, rot=0.0):
        a = math.radians(rot)
        pts = []
        for i in range(96):
            t = 2 * math.pi * i / 96
            x, y = rx * math.cos(t), ry * math.sin(t)
            pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
        return self.poly(pts)

    def circle(self, cx, cy, r):
        return self.ellipse(cx, cy, r, r)

    def rect(self, x0, y0, x1, y1, r=0.0):
        img, d = self._new()
        d.rounded_rectangle((x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1), radius=r * SS, fill=255)
        return self._done(img)

    def line(self, pts, w):
        """A thick polyline with round caps and joints."""
        img, d = self._new()
        p = self._pts(pts)
        d.line(p, fill=255, width=max(1, int(round(w * SS))))
        rr = w * SS / 2
        for x, y in p:
            d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=255)
        return self._done(img)

    def curve(self, pts, w, steps=24):
        """A thick quadratic or cubic Bezier through control points."""
        n = len(pts) - 1
        out = []
        for i in range(steps + 1):
            t = i / steps
            x = y = 0.0
            for k, (px, py) in enumerate(pts):
                c = math.comb(n, k) * (1 - t) ** (n - k) * t**k
                x += c * px
                y += c * py
            out.append((x, y))
        return self.line(out, w)

    def star(self, cx, cy, r_out, r_in, points=5, rot=-90.0):
        pts = []
        for i in range(points * 2):
            r = r_out if i % 2 == 0 else r_in
            a = math.radians(rot + 180.0 * i / points)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        return self.poly(pts)

    def text(self, s, cx, cy, height, width=None, font=FONT_BOLD, rot=0.0):
        """Text centred on (cx, cy), scaled to a cap height and optionally to a width."""
        f = ImageFont.truetype(font, int(height * SS * 1.45))
        x0, y0, x1, y1 = f.getbbox(s)
        glyph = Image.new("L", (x1 - x0 + 8, y1 - y0 + 8), 0)
        ImageDraw.Draw(glyph).text((4 - x0, 4 - y0), s, font=f, fill=255)
        bx = glyph.getbbox()
        glyph = glyph.crop(bx)
        tw = int(round((width if width else glyph.width / glyph.height * height) * SS))
        th = int(round(height * SS))
        glyph = glyph.resize((tw, th), Image.BILINEAR)
        if rot:
            glyph = glyph.rotate(-rot, resample=Image.BILINEAR, expand=True)
        img = Image.new("L", (self.n, self.n), 0)
        img.paste(glyph, (int(round(cx * SS - glyph.width / 2)), int(round(cy * SS - glyph.height / 2))))
        return self._done(img)

    # ---- painting ---------------------------------------------------------------------------
    def paint(self, mask, colour):
        self.rgb[mask] = colour
        self.cov |= mask

    def outline(self, mask, w=None, colour=INK):
        self.paint(dilate(mask, (self.ow if w is None else w) * SS), colour)

    def part(self, mask, fill, shade=None, sd=(3, 3), hi=None, hicol=None, ow=None, ink=INK):
        """One cartoon part: outline, flat fill, shade on the lower right, highlight."""
        if ow is None or ow > 0:
            self.outline(mask, ow, ink)
        self.paint(mask, fill)
        if shade is not None:
            self.paint(mask & ~shift(mask, int(sd[0] * SS), int(sd[1] * SS)), shade)
        if hi is not None:
            self.paint(hi & erode(mask, SS), hicol if hicol else lighter(fill))
        return mask

    def ink_line(self, pts, w, colour=INK):
        self.paint(self.line(pts, w), colour)

    # ---- whole-canvas transforms (for second animation frames) -------------------------------
    def _warp(self, fn):
        cov = Image.fromarray(self.cov.astype(np.uint8) * 255)
        rgb = Image.fromarray(np.clip(self.rgb, 0, 255).astype(np.uint8), "RGB")
        self.cov = np.asarray(fn(cov)) >= 128
        self.rgb = np.asarray(fn(rgb)).astype(np.float32)

    def rotate(self, deg, cx, cy):
        """Turns everything drawn so far clockwise by deg about (cx, cy)."""
        self._warp(lambda im: im.rotate(-deg, resample=Image.NEAREST, center=(cx * SS, cy * SS)))

    def sway(self, amount, base_y):
        """Shears rows sideways in proportion to their height above base_y (top moves by amount)."""
        out_c = np.zeros_like(self.cov)
        out_r = np.zeros_like(self.rgb)
        for y in range(self.n):
            k = (base_y * SS - y) / (base_y * SS)
            dx = int(round(amount * SS * k * k))
            out_c[y] = np.roll(self.cov[y], dx)
            out_r[y] = np.roll(self.rgb[y], dx, axis=0)
            if dx > 0:
                out_c[y, :dx] = False
            elif dx < 0:
                out_c[y, dx:] = False
        self.cov, self.rgb = out_c, out_r

    # ---- output -----------------------------------------------------------------------------
    def image(self, vote=False):
        """The final RGB image: opaque where at least half covered, exact magenta elsewhere.

        With vote, each pixel takes the most common colour of its covered samples instead of
        their mean, so flat colours meet with hard edges (the balloon template needs this)."""
        n, s = self.size, SS
        cov = self.cov.reshape(n, s, n, s).transpose(0, 2, 1, 3).reshape(n, n, s * s)
        rgb = np.rint(self.rgb).reshape(n, s, n, s, 3).transpose(0, 2, 1, 3, 4).reshape(n, n, s * s, 3)
        count = cov.sum(axis=2)
        opaque = count * 2 >= s * s
        out = np.empty((n, n, 3), np.uint8)
        out[:] = MAGENTA
        if vote:
            packed = (rgb[..., 0].astype(np.int64) << 16) | (rgb[..., 1].astype(np.int64) << 8) | rgb[..., 2].astype(np.int64)
            for y, x in zip(*np.nonzero(opaque)):
                vals, counts = np.unique(packed[y, x][cov[y, x]], return_counts=True)
                v = int(vals[np.argmax(counts)])
                out[y, x] = (v >> 16, (v >> 8) & 255, v & 255)
        else:
            total = (rgb * cov[..., None]).sum(axis=2)
            mean = np.rint(total / np.maximum(count, 1)[..., None])
            out[opaque] = mean[opaque].astype(np.uint8)
        o = out.astype(np.int32)
        keyish = np.maximum(np.maximum(255 - o[..., 0], o[..., 1]), 255 - o[..., 2]) <= 64
        bad = np.argwhere(opaque & keyish)
        if len(bad):
            y, x = bad[0]
            raise ValueError(f"colour {tuple(out[y, x])} at {x},{y} reads as the key colour")
        return Image.fromarray(out, "RGB")


def save_png(img, path):
    """Plain 8-bit RGB PNG with no time or text chunks, so regenerating gives the same bytes."""
    img.convert("RGB").save(path, format="PNG", optimize=False, compress_level=9)
