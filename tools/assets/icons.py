"""Draws the game's icon, the balloon on its string over a patch of sky, at the desktop's sizes.

The icon is drawn afresh at every size from the same shapes as the balloon sprite (reddy2),
so small sizes stay sharp instead of being shrunk from a big one. Icons are RGBA with soft
edges: unlike sprites they are shown by the desktop, not through the game's colour key.

    icons.py ICON_DIR WINDOW_ICON
writes ICON_DIR/skyfloater-<size>.png for every size and WINDOW_ICON, the 64 px icon the game
gives its window.
"""

import os
import shutil
import sys

import numpy as np
from PIL import Image

from draw import SS, WHITE, Canvas, darker
from sprites import RED, RED_SH

SIZES = (16, 32, 48, 64, 128, 256)
SKY, SKY_SH = (205, 235, 255), (170, 212, 246)
GROUND = (224, 240, 255)
STRING = (60, 48, 70)


def icon(size):
    """The icon at size pixels; shapes are given on a 64 x 64 design grid."""
    k = size / 64
    c = Canvas(size, ink_width=max(0.75, min(2.5, size / 32)))

    def at(*xy):
        return [(x * k, y * k) for x, y in zip(xy[::2], xy[1::2])]

    tile = c.rect(1 * k, 1 * k, 63 * k, 63 * k, r=12 * k)
    c.paint(tile, SKY)
    c.paint(tile & c.rect(1 * k, 50 * k, 63 * k, 63 * k), GROUND)
    c.paint(tile & c.ellipse(48 * k, 14 * k, 10 * k, 5 * k), WHITE)
    c.paint(c.line(at(32, 46, 29, 52, 34, 57, 31, 62), max(0.75, 1.6 * k)), STRING)
    body = c.ellipse(32 * k, 24 * k, 18 * k, 20 * k) | c.poly(at(27, 41, 37, 41, 32, 47))
    c.part(c.poly(at(28, 49, 36, 49, 32, 44)), darker(RED_SH), ow=max(0.5, 1.2 * k))
    c.part(body, RED, RED_SH, sd=(4 * k, 5 * k), ow=c.ow)
    if size >= 32:
        c.paint(c.ellipse(24 * k, 15 * k, 3.5 * k, 6 * k, rot=30), WHITE)
    if size >= 48:
        c.paint(c.circle(22.5 * k, 25 * k, 1.6 * k), WHITE)
    c.paint(tile & ~c.rect(2 * k, 2 * k, 62 * k, 62 * k, r=11 * k), SKY_SH)
    return rgba(c)


def rgba(c):
    """The canvas with each pixel's mean covered colour and its coverage as alpha."""
    n, s = c.size, SS
    cov = c.cov.reshape(n, s, n, s).transpose(0, 2, 1, 3).reshape(n, n, s * s)
    rgb = c.rgb.reshape(n, s, n, s, 3).transpose(0, 2, 1, 3, 4).reshape(n, n, s * s, 3)
    count = cov.sum(axis=2)
    mean = (rgb * cov[..., None]).sum(axis=2) / np.maximum(count, 1)[..., None]
    out = np.zeros((n, n, 4), np.uint8)
    out[..., :3] = np.clip(np.rint(mean), 0, 255).astype(np.uint8)
    out[..., 3] = np.rint(count * 255 / (s * s)).astype(np.uint8)
    out[count == 0] = 0
    return Image.fromarray(out, "RGBA")


def main(icon_dir, window_icon):
    os.makedirs(icon_dir, exist_ok=True)
    for size in SIZES:
        path = os.path.join(icon_dir, f"skyfloater-{size}.png")
        icon(size).save(path, format="PNG", optimize=False, compress_level=9)
        if size == 64:
            shutil.copyfile(path, window_icon)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
