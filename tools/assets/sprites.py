"""Draws every sprite of the game into game/see/ and the contact sheet beside this script.

Hostile kinds and pickups keep their first frame's body inside the hit box the game uses
(the square minus the kind's insets), so what the player sees is what hits. Creatures face
left, weapons point right, light comes from the upper left.
"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from draw import FONT_BOLD, INK, MAGENTA, WHITE, Canvas, darker, lighter, save_png, shift, SS

# Palette: flat fills and their one shade.
GREEN, GREEN_SH = (96, 186, 74), (58, 132, 52)
LEAF, LEAF_SH = (84, 176, 70), (50, 124, 50)
SAND, SAND_SH = (226, 174, 104), (186, 132, 74)
RED, RED_SH = (226, 56, 50), (168, 32, 36)
BLUE, BLUE_SH = (72, 142, 236), (42, 92, 188)
YELLOW, YELLOW_SH = (255, 208, 52), (222, 156, 30)
ORANGE, ORANGE_SH = (252, 142, 40), (214, 96, 28)
BROWN, BROWN_SH = (158, 100, 56), (112, 68, 40)
WOOD, WOOD_SH = (196, 128, 70), (146, 88, 48)
STEEL, STEEL_SH = (170, 180, 196), (118, 128, 148)
GUN, GUN_SH = (92, 98, 116), (62, 66, 82)
CLOUD, CLOUD_SH = (150, 160, 182), (108, 116, 142)
SKIN, SKIN_SH = (252, 206, 160), (222, 164, 120)
WATER, WATER_SH = (84, 164, 244), (48, 116, 210)
TEAL, TEAL_SH = (44, 178, 170), (28, 128, 124)
BRASS, BRASS_SH = (240, 190, 64), (196, 140, 40)
MELON_RED = (236, 72, 84)
CREAM = (255, 240, 200)

HERE = os.path.dirname(os.path.abspath(__file__))


def eye(c, x, y, r, look=(-1, 0), lid=None):
    """A round white eye with a pupil looking the given way."""
    w = c.circle(x, y, r)
    c.part(w, WHITE, ow=max(1.0, c.ow * 0.6))
    c.paint(c.circle(x + look[0] * r * 0.35, y + look[1] * r * 0.35, r * 0.5), INK)
    c.paint(c.circle(x + look[0] * r * 0.35 - r * 0.18, y + look[1] * r * 0.35 - r * 0.2, r * 0.16), WHITE)


# ---- ground kinds -----------------------------------------------------------------------------


def cactus(frame):
    c = Canvas(128)
    # Sand mound it grows from.
    c.part(c.ellipse(55, 130, 30, 9), SAND, SAND_SH, sd=(0, 2))
    arm_l = c.line([(46, 78), (33, 78), (33, 44)], 15)
    arm_r = c.line([(62, 64), (76, 64), (76, 32)], 14)
    trunk = c.rect(39, 10, 70, 134, r=15)
    body = arm_l | arm_r | trunk
    c.outline(body)
    for m in (arm_l, arm_r, trunk):
        c.paint(m, GREEN)
    c.paint(body & ~shift(body, 5 * SS, 0), GREEN_SH)
    # Ribs and spines.
    for x in (49, 60):
        c.paint(c.line([(x, 22), (x, 122)], 1.6) & trunk, GREEN_SH)
    c.paint(c.line([(44, 20), (44, 60)], 3) & trunk, lighter(GREEN))
    for x, y in [(38, 30), (70, 36), (38, 96), (70, 104), (70, 74), (38, 64), (28, 56), (81, 42), (28, 70)]:
        d = -1 if x < 55 else 1
        c.ink_line([(x, y), (x + 4 * d, y - 2)], 1.2)
    c.paint(c.line([(33, 46), (33, 56)], 3) & arm_l, lighter(GREEN))
    # Face: a cheeky grin.
    eye(c, 48, 42, 5.5)
    eye(c, 61, 42, 5.5)
    c.ink_line([(46, 55), (50, 58), (56, 58.5), (62, 56)], 2.2)
    c.paint(c.ellipse(44, 52, 3, 2), (244, 150, 120))
    # Yellow flower on top.
    c.part(c.star(55, 9, 9, 5, points=5), YELLOW, YELLOW_SH, sd=(1, 1), ow=2)
    c.paint(c.circle(55, 9, 3), ORANGE)
    if frame == 2:
        c.sway(-7, 128)
    return c.image()


def camel(frame):
    c = Canvas(128)
    # Legs: (hip x, foot x) pairs; frame 2 swaps the stride.
    if frame == 1:
        far = [(42, 50), (88, 80)]
        near = [(36, 26), (80, 94)]
    else:
        far = [(42, 32), (88, 98)]
        near = [(36, 44), (80, 74)]
    for hip, foot in far:
        leg = c.line([(hip, 80), ((hip + foot) / 2, 104), (foot, 123)], 8)
        c.part(leg, SAND_SH, ow=2.2)
        c.part(c.ellipse(foot - 1, 124, 6, 3.5), BROWN_SH, ow=2)
    # Tail.
    c.part(c.curve([(98, 60), (108, 66), (106, 80)], 3), SAND_SH, ow=1.8)
    c.part(c.ellipse(106, 82, 3, 4), BROWN, ow=1.5)
    body = c.ellipse(66, 68, 34, 19) | c.circle(56, 52, 14) | c.circle(80, 50, 14)
    neck = c.line([(40, 70), (28, 44), (24, 34)], 15)
    head = c.ellipse(23, 28, 12, 10) | c.ellipse(14, 33, 8, 7)
    whole = body | neck | head
    c.outline(whole)
    c.paint(whole, SAND)
    c.paint(whole & ~shift(whole, 3 * SS, 4 * SS), SAND_SH)
    c.paint(c.ellipse(52, 44, 5, 3, rot=-30) & body, lighter(SAND))
    c.paint(c.ellipse(77, 42, 5, 3, rot=-20) & body, lighter(SAND))
    # Saddle blanket between the humps with a fringe.
    blanket = c.poly([(60, 54), (74, 52), (78, 76), (58, 78)])
    c.part(blanket & body, TEAL, TEAL_SH, sd=(2, 2), ow=1.8)
    for x in range(59, 79, 4):
        c.paint(c.line([(x, 77), (x, 81)], 1.6), YELLOW)
    for hip, foot in near:
        leg = c.line([(hip, 80), ((hip + foot) / 2, 104), (foot, 123)], 9)
        c.part(leg, SAND, SAND_SH, sd=(2, 0), ow=2.2)
        c.part(c.ellipse(foot - 1, 124, 6.5, 3.5), BROWN, ow=2)
    # Face.
    c.part(c.ellipse(29, 19, 3, 5, rot=20), SAND_SH, ow=1.8)
    eye(c, 20, 25, 4.2)
    c.ink_line([(15, 22), (24, 21)], 2)  # sleepy lid
    c.paint(c.ellipse(9, 30, 1.6, 2.2), INK)
    c.ink_line([(8, 37), (13, 38.5), (19, 37)], 1.8)
    if frame == 2:
        c.rotate(-1.5, 64, 124)
    return c.image()


def sign(word, frame, tilt):
    c = Canvas(128)
    post = c.rect(66, 48, 75, 132, r=2)
    c.part(post, STEEL, STEEL_SH, sd=(3, 0))
    c.paint(c.rect(67, 50, 69, 130) & post, lighter(STEEL))
    # Regular octagon with flat sides, 44 wide, centred on (70, 31).
    rr = 22 / math.cos(math.radians(22.5))

    def octagon(r):
        return c.poly([(70 + r * math.cos(math.radians(22.5 + 45 * k)), 31 + r * math.sin(math.radians(22.5 + 45 * k))) for k in range(8)])

    plate = octagon(rr)
    c.part(plate, RED, RED_SH, sd=(2, 2))
    c.paint(octagon(rr - 2.5) & ~octagon(rr - 4.5), WHITE)
    c.paint(c.text(word, 70, 31, 11, width=31), WHITE)
    c.paint(c.circle(70, 13, 1.5) | c.circle(70, 49, 1.5), STEEL)
    c.paint(c.ellipse(55, 22, 2.5, 4, rot=30) & octagon(rr - 5), lighter(RED))
    if frame == 2:
        c.rotate(tilt, 70, 128)
    return c.image()


def utree():
    c = Canvas(128)
    # Roots spread along the top edge, the trunk hangs down into the crown.
    for pts in ([(55, 8), (44, 1), (34, -2)], [(56, 8), (68, 1), (78, -2)]):
        c.part(c.curve(pts, 3.5), BROWN_SH, ow=1.8)
    trunk = c.poly([(48, -4), (62, -4), (60, 50), (50, 50)])
    c.part(trunk, BROWN, BROWN_SH, sd=(3, 0))
    c.paint(c.line([(52, 4), (52, 40)], 1.5) & trunk, lighter(BROWN))
    for pts in ([(54, 36), (42, 48)], [(56, 36), (70, 46)]):
        c.part(c.line(pts, 5), BROWN, ow=2)
    blobs = [(55, 70, 27), (39, 60, 13), (71, 58, 13), (55, 50, 14), (42, 84, 14), (68, 84, 14), (55, 90, 15)]
    crown = None
    for x, y, r in blobs:
        m = c.circle(x, y, r)
        crown = m if crown is None else crown | m
    c.outline(crown)
    c.paint(crown, LEAF)
    c.paint(crown & ~shift(crown, 4 * SS, 5 * SS), LEAF_SH)
    for x, y, r in [(40, 58, 5), (52, 48, 4), (36, 78, 3.5)]:
        c.paint(c.ellipse(x, y, r, r * 0.7, rot=-30) & crown, lighter(LEAF, 0.35))
    # Leaf tufts drawn inside the crown, and apples hanging from it.
    for pts in ([(34, 74), (38, 78), (42, 76)], [(64, 50), (68, 54), (72, 52)], [(52, 96), (56, 99), (60, 97)]):
        c.paint(c.line(pts, 1.6), LEAF_SH)
    for x, y in [(36, 92), (72, 62), (74, 94)]:
        c.part(c.circle(x, y, 4.5), RED, RED_SH, sd=(1.2, 1.2), ow=1.6)
        c.paint(c.circle(x - 1.5, y - 1.5, 1.2), WHITE)
    # A grumpy face: it does not like hanging about.
    eye(c, 48, 72, 5.5, look=(-0.8, 0.3))
    eye(c, 62, 72, 5.5, look=(-0.8, 0.3))
    c.ink_line([(42, 64), (52, 67)], 2.6)
    c.ink_line([(68, 64), (58, 67)], 2.6)
    c.paint(c.curve([(48, 87), (55, 81), (62, 87)], 2.4), INK)
    return c.image()


# ---- flying kinds -----------------------------------------------------------------------------


def bird(kind, wings_up):
    c = Canvas(64)
    if kind == "b":
        fill, shade, belly = BLUE, BLUE_SH, (196, 228, 255)
    else:
        fill, shade, belly = RED, RED_SH, (255, 204, 150)
    wing_col = darker(fill, 0.85)
    # Far wing behind the body: a rounded feather blade.
    if wings_up:
        far = c.ellipse(46, 20, 5, 12, rot=25)
    else:
        far = c.ellipse(46, 44, 5, 10, rot=-30)
    c.part(far, shade, ow=1.8)
    # Tail.
    if kind == "b":
        tail = c.poly([(50, 30), (63, 22), (63, 42), (52, 40)])
    else:
        tail = c.poly([(50, 31), (64, 25), (58, 34), (64, 43), (52, 39)])
    c.part(tail, fill, shade, sd=(0, 2))
    ry = 12 if kind == "b" else 10.5
    body = c.ellipse(33, 35, 21, ry) | c.circle(16, 29, 11)
    c.outline(body)
    c.paint(body, fill)
    c.paint(body & ~shift(body, 2 * SS, 3 * SS), shade)
    c.paint(c.ellipse(33, 42, 14, 5) & body, belly)
    if kind == "r":  # crest: the faster, angrier one
        c.part(c.poly([(14, 20), (12, 10), (18, 17), (22, 9), (23, 19)]), fill, shade, sd=(1, 1), ow=1.8)
    # Beak pointing left.
    beak = c.poly([(8, 26), (1.2, 30.5), (8, 35)])
    c.part(beak, ORANGE, ORANGE_SH, sd=(0, 1.5), ow=1.6)
    eye(c, 14, 27, 4.2)
    if kind == "r":
        c.ink_line([(9, 21), (18, 24)], 2)
    # Near wing over the body, with two feather tips.
    if wings_up:
        near = (c.ellipse(36, 21, 7, 14, rot=18) | c.ellipse(41, 12, 3.5, 6, rot=35)
                | c.ellipse(33, 14, 4, 8, rot=5))
        feathers = [((34, 16), (36, 29)), ((39, 13), (39, 27))]
    else:
        near = (c.ellipse(36, 43, 7, 11, rot=-28) | c.ellipse(41, 50, 3.5, 5, rot=-40)
                | c.ellipse(33, 48, 4, 6, rot=-10))
        feathers = [((33, 40), (34, 49)), ((38, 39), (40, 49))]
    c.part(near, wing_col, shade, sd=(1.5, 1.5), ow=1.8)
    for p, q in feathers:
        c.paint(c.line([p, q], 1.2), shade)
    return c.image()


def bee(frame):
    c = Canvas(64)
    # Wings first (behind), pale and see-through looking.
    wing = (214, 238, 255)
    if frame == 1:
        wings = [(28, 16, 6, 9, -25), (39, 15, 6, 9, 20)]
    else:
        wings = [(25, 21, 10, 4.5, -10), (40, 21, 10, 4.5, 15)]
    for x, y, rx, ry, rot in wings:
        m = c.ellipse(x, y, rx, ry, rot=rot)
        c.part(m, wing, (176, 208, 238), sd=(1, 1), ow=1.6)
    # Stinger pointing back (right).
    c.part(c.poly([(52, 30), (60, 33), (52, 37)]), INK, ow=1.2)
    body = c.ellipse(34, 33, 21, 11)
    head = c.circle(15, 31, 9)
    c.outline(body | head)
    c.paint(body, YELLOW)
    for x in (30, 41, 51):
        c.paint(c.line([(x, 18), (x - 2, 48)], 4.6) & body, INK)
    c.paint(body & ~shift(body, 2 * SS, 3 * SS), YELLOW_SH)
    c.paint(c.ellipse(30, 26, 7, 2.2) & body, lighter(YELLOW))
    c.paint(head, YELLOW)
    c.paint(head & ~shift(head, 2 * SS, 2 * SS), YELLOW_SH)
    # Antennae, eye and smile.
    for pts in ([(13, 23), (9, 16)], [(17, 23), (16, 15)]):
        c.ink_line(pts, 1.5)
    c.paint(c.circle(9, 15.5, 2) | c.circle(16, 14.5, 2), INK)
    eye(c, 12.5, 29, 4)
    c.ink_line([(9, 36), (12, 38), (16, 37)], 1.5)
    return c.image()


def pcloud():
    c = Canvas(128)
    # Lightning and rain below stay thin.
    bolt = c.poly([(62, 86), (72, 86), (64, 100), (71, 100), (54, 122), (58, 104), (51, 104)])
    c.part(bolt, YELLOW, YELLOW_SH, sd=(1.5, 0), ow=2)
    for x, y in [(34, 98), (88, 100), (104, 94), (24, 92)]:
        drop = c.poly([(x, y - 5), (x + 3, y + 1), (x, y + 4), (x - 3, y + 1)]) | c.circle(x, y + 1.2, 3)
        c.part(drop, WATER, WATER_SH, sd=(1, 1), ow=1.6)
    body = (c.circle(40, 58, 21) | c.circle(64, 46, 24) | c.circle(90, 54, 21)
            | c.rect(17, 56, 112, 89, r=16) | c.circle(26, 70, 14) | c.circle(100, 70, 14))
    c.outline(body)
    c.paint(body, CLOUD)
    c.paint(body & ~shift(body, 4 * SS, 6 * SS), CLOUD_SH)
    for x, y, rx, ry in [(54, 34, 9, 5), (32, 48, 6, 4), (84, 42, 6, 3.5)]:
        c.paint(c.ellipse(x, y, rx, ry, rot=-20) & body, lighter(CLOUD, 0.5))
    # Grumpy face looking left.
    eye(c, 50, 58, 7, look=(-0.8, 0.4))
    eye(c, 72, 58, 7, look=(-0.8, 0.4))
    c.ink_line([(41, 46), (56, 52)], 4)
    c.ink_line([(80, 46), (66, 52)], 4)
    c.paint(c.curve([(49, 80), (60, 71), (71, 80)], 3.2), INK)
    return c.image()


# ---- figures and title ------------------------------------------------------------------------


def figure(kind):
    """The friendly stander (waving) and the thrower (arms up), feet on the bottom edge."""
    c = Canvas(128)
    if kind == "stand":
        shirt, shirt_sh, pants, pants_sh, hat = ORANGE, ORANGE_SH, BLUE, BLUE_SH, None
    else:
        shirt, shirt_sh, pants, pants_sh, hat = YELLOW, YELLOW_SH, TEAL, TEAL_SH, RED
    # Legs and shoes.
    for hip, foot in ((56, 50), (68, 72)):
        c.part(c.line([(hip, 92), (foot, 120)], 10), pants, pants_sh, sd=(2, 0))
        c.part(c.ellipse(foot - 4, 122, 9, 5), BROWN, BROWN_SH, sd=(1, 1))
    # Arms behind the body.
    if kind == "stand":
        arms = [[(70, 66), (78, 84)], [(52, 64), (36, 50), (32, 30)]]
        hands = [(79, 86), (32, 26)]
    else:
        arms = [[(52, 64), (42, 44), (38, 22)], [(70, 64), (80, 44), (84, 22)]]
        hands = [(38, 18), (84, 18)]
    for pts in arms:
        c.part(c.line(pts, 9), shirt, shirt_sh, sd=(2, 0))
    for x, y in hands:
        c.part(c.circle(x, y, 6), SKIN, SKIN_SH, sd=(1.5, 1.5))
    if kind == "stand":  # motion marks of the wave
        for pts in ([(22, 22), (20, 30)], [(24, 12), (18, 16)]):
            c.ink_line(pts, 2)
    body = c.rect(48, 56, 76, 98, r=10)
    c.part(body, shirt, shirt_sh, sd=(4, 0))
    c.paint(c.rect(48, 86, 76, 92) & body, pants)
    if kind == "throw":  # overall straps
        for x in (54, 68):
            c.paint(c.rect(x, 58, x + 4, 90) & body, pants)
    # Head looking left.
    head = c.circle(60, 40, 17)
    c.part(head, SKIN, SKIN_SH, sd=(3, 3))
    if hat is None:
        c.part(c.ellipse(63, 27, 16, 8, rot=8) & ~c.rect(0, 31, 128, 128), BROWN, BROWN_SH, sd=(0, 1.5))
    else:
        cap = c.ellipse(60, 29, 17, 11) & ~c.rect(0, 30, 128, 128)
        c.part(cap | c.ellipse(44, 30, 11, 3), hat, darker(hat), sd=(0, 1.5))
    eye(c, 50, 40, 4.5)
    eye(c, 62, 40, 4.5)
    c.paint(c.ellipse(48, 50, 6, 4) & ~c.rect(0, 0, 128, 50), INK)
    c.paint(c.ellipse(48, 52, 3.5, 1.6), (240, 120, 110))
    c.paint(c.ellipse(40, 46, 3, 2), (246, 160, 130))
    return c.image()


def logo():
    size = 400
    c = Canvas(size, ink_width=5)
    word = "SKYFLOATER"
    colours = [(74, 150, 240), (52, 180, 220), (44, 190, 150), (120, 196, 60), (255, 200, 40),
               (255, 160, 40), (250, 110, 50), (232, 70, 70), (150, 100, 230), (80, 120, 230)]
    widths = {"S": 35, "K": 36, "Y": 36, "F": 31, "L": 30, "O": 40, "A": 38, "T": 33, "E": 31, "R": 36}
    gap = 3
    total = sum(widths[ch] for ch in word) + gap * (len(word) - 1)
    x = (size - total) / 2
    # A soft cloud band behind the lower half of the letters.
    band = (c.rect(14, 62, 386, 104, r=20) | c.circle(60, 66, 26) | c.circle(130, 60, 24)
            | c.circle(280, 62, 26) | c.circle(340, 66, 22))
    c.part(band, (246, 250, 255), (206, 220, 240), sd=(0, 5), ow=4)
    letters = []
    for i, ch in enumerate(word):
        w = widths[ch]
        cy = 58 + 7 * math.sin(i * 0.9)
        rot = 5 * math.sin(i * 1.3 + 0.5)
        letters.append((c.text(ch, x + w / 2, cy, 54, width=w, rot=rot), colours[i]))
        x += w + gap
    # Shadow, outline, fill, shade and a shine on each letter.
    allm = None
    for m, _ in letters:
        allm = m if allm is None else allm | m
    c.paint(shift(allm, -4 * SS, -5 * SS), darker(INK, 0.9))
    c.outline(allm, 5)
    for m, col in letters:
        c.paint(m, col)
        c.paint(m & ~shift(m, 0, 6 * SS), darker(col, 0.75))
        c.paint(m & ~shift(m, 0, -5 * SS) & shift(m, 0, 2 * SS), lighter(col, 0.55))
    return c.image()


def balloon_template():
    """64 x 64 balloon; body only in the two marker reds with a hard edge between them."""
    lit, shaded = (255, 0, 0), (225, 37, 37)
    c = Canvas(64, ink_width=2)
    body = c.ellipse(32, 28, 22, 25) | c.poly([(26, 48), (38, 48), (32, 55)])
    knot = c.poly([(27.5, 59.5), (36.5, 59.5), (32, 53.5)])
    c.part(knot, (92, 70, 84), ow=1.6)
    c.outline(body, 2)
    c.paint(body, lit)
    c.paint(body & ~shift(body, 5 * SS, 6 * SS), shaded)
    c.paint(c.ellipse(21, 17, 4, 7, rot=30), WHITE)
    c.paint(c.circle(19, 29, 1.8), WHITE)
    return c.image(vote=True)


# ---- weapons (pickups and held, pointing right) -----------------------------------------------


def pistol():
    c = Canvas(128)
    grip = c.poly([(66, 66), (82, 66), (78, 90), (61, 90)])
    c.part(grip, WOOD, WOOD_SH, sd=(3, 0))
    for y in (74, 80, 86):
        c.paint(c.line([(66, y), (77, y)], 1.2) & grip, WOOD_SH)
    c.part(c.line([(80, 72), (82, 80), (90, 80), (90, 72)], 2.4), GUN, ow=1.5)
    c.part(c.poly([(84, 70), (87, 70), (86, 76)]), GUN_SH, ow=1.5)
    frame = c.rect(62, 64, 98, 74, r=3)
    c.part(frame, GUN, GUN_SH, sd=(0, 2))
    slide = c.rect(61, 54, 106, 67, r=4)
    c.part(slide, STEEL, STEEL_SH, sd=(0, 3))
    c.paint(c.rect(64, 56, 100, 58.5, r=1) & slide, lighter(STEEL))
    for x in (66, 70, 74):
        c.paint(c.line([(x, 59), (x, 64)], 1.2), STEEL_SH)
    c.part(c.rect(100, 51.5, 104, 55), GUN, ow=1.5)
    c.paint(c.ellipse(105, 60.5, 1.4, 2.6), INK)
    return c.image()


def rifle():
    c = Canvas(128)
    stock = c.poly([(26, 71), (52, 66), (54, 80), (27, 88), (25, 80)])
    c.part(stock, WOOD, WOOD_SH, sd=(0, 3))
    c.paint(c.line([(30, 74), (48, 70)], 1.5) & stock, lighter(WOOD))
    c.part(c.line([(60, 76), (61, 84), (68, 84), (70, 76)], 2.2), GUN, ow=1.4)
    c.part(c.poly([(63, 76), (66, 76), (64, 81)]), GUN_SH, ow=1.4)
    barrel = c.rect(78, 66, 121, 72, r=2)
    c.part(barrel, GUN, GUN_SH, sd=(0, 2))
    c.part(c.rect(116, 63, 119, 66), GUN, ow=1.4)
    body = c.rect(50, 65, 82, 77, r=3)
    c.part(body, STEEL, STEEL_SH, sd=(0, 3))
    fore = c.rect(76, 70, 104, 78, r=3)
    c.part(fore, WOOD, WOOD_SH, sd=(0, 2))
    scope = c.rect(56, 56, 88, 63, r=3)
    c.part(c.rect(62, 61, 66, 66) | c.rect(78, 61, 82, 66), GUN, ow=1.4)
    c.part(scope, GUN, GUN_SH, sd=(0, 2))
    c.paint(c.rect(60, 57.5, 84, 59), lighter(GUN))
    c.part(c.ellipse(88, 59.5, 2, 4), (140, 210, 250), ow=1.2)
    return c.image()


def sling():
    c = Canvas(128)
    tip_a, tip_b, fork = (101, 58), (101, 90), (80, 74)
    c.part(c.line([(60, 74), fork], 10), WOOD, WOOD_SH, sd=(0, 3))
    for tip in (tip_a, tip_b):
        c.part(c.curve([fork, (92, 74 + (tip[1] - 74) * 0.3), tip], 8), WOOD, WOOD_SH, sd=(0, 2.5))
    c.paint(c.line([(63, 72.5), (76, 72.5)], 1.5), lighter(WOOD))
    # Grip wrap.
    for x in (64, 68, 72):
        c.paint(c.line([(x, 69), (x + 2, 79)], 2), RED)
    # Rubber band pulled back to the pouch with a stone in it.
    band_col = (224, 120, 60)
    c.part(c.line([tip_a, (88, 74)], 2.6), band_col, ow=1.2)
    c.part(c.line([tip_b, (88, 74)], 2.6), band_col, ow=1.2)
    c.part(c.circle(88, 74, 6), STEEL, STEEL_SH, sd=(1.5, 1.5), ow=2)
    c.part(c.ellipse(86, 74, 4, 7), BROWN, BROWN_SH, sd=(1, 1), ow=1.8)
    for tip in (tip_a, tip_b):
        c.part(c.circle(tip[0] + 1, tip[1], 4.5), WOOD_SH, ow=1.8)
    return c.image()


def toaster():
    c = Canvas(128)
    # Cord curling out of the back.
    c.part(c.curve([(64, 88), (56, 92), (60, 100), (54, 104)], 2.6), GUN, ow=1.4)
    body = c.rect(63, 56, 100, 101, r=11)
    c.part(body, RED, RED_SH, sd=(4, 4))
    c.paint(c.rect(63, 74, 100, 82) & body, STEEL)
    c.paint(c.rect(63, 80, 100, 82) & body, STEEL_SH)
    c.paint(c.ellipse(71, 64, 4, 3) & body, lighter(RED))
    # The top face, turned to the right, with its two slots and a tart popping out.
    top = c.rect(96, 58, 108, 99, r=5)
    c.part(top, STEEL, STEEL_SH, sd=(2, 2))
    for y0 in (62, 81):
        c.part(c.rect(100, y0, 114, y0 + 14, r=2) & ~c.rect(0, 0, 108, 128), CREAM, (226, 176, 110), ow=1.6)
        c.paint(c.rect(100, y0, 105, y0 + 14, r=2), INK)
    # Lever and dial on the front.
    c.part(c.rect(76, 52, 88, 57, r=2), INK, ow=1.4)
    c.part(c.circle(72, 92, 3.5), STEEL, ow=1.4)
    return c.image()


def chaingun():
    c = Canvas(128)
    # Ammo belt hanging below.
    belt = c.curve([(60, 86), (66, 96), (78, 96)], 5)
    c.part(belt, GUN_SH, ow=1.6)
    for x, y in [(62, 92), (67, 96), (73, 97.5), (79, 97.5)]:
        c.part(c.ellipse(x, y - 1, 2, 3), BRASS, ow=1.2)
    grip = c.poly([(38, 72), (48, 72), (46, 96), (36, 96)])
    c.part(grip, WOOD, WOOD_SH, sd=(2, 0))
    body = c.rect(40, 64, 88, 90, r=6)
    c.part(body, GUN, GUN_SH, sd=(0, 4))
    c.paint(c.rect(44, 67, 84, 70, r=1) & body, lighter(GUN))
    c.part(c.line([(52, 63), (54, 57), (70, 57), (72, 63)], 3), GUN_SH, ow=1.4)
    # Barrel cluster with rings.
    barrels = c.rect(84, 67, 114, 87, r=3)
    c.part(barrels, STEEL, STEEL_SH, sd=(0, 4))
    for y in (72, 77, 82):
        c.paint(c.line([(86, y), (112, y)], 1.2), STEEL_SH)
    for x in (90, 107):
        c.part(c.rect(x, 65, x + 5, 89, r=1.5), GUN, ow=1.4)
    c.part(c.ellipse(114.5, 77, 2.8, 10), GUN, ow=1.5)
    for y in (71, 77, 83):
        c.paint(c.circle(114.5, y, 1.2), INK)
    c.part(c.star(54, 77, 6, 2.6), YELLOW, ow=1.4)
    return c.image()


def bucket():
    c = Canvas(128)
    # Handle arc over the top.
    c.part(c.curve([(58, 68), (74, 46), (98, 62)], 2.2), STEEL_SH, ow=1.4)
    pail = c.poly([(52, 69), (97, 63), (97, 98), (52, 93)])
    c.part(pail, STEEL, STEEL_SH, sd=(0, 4))
    for x in (60, 86):
        y0 = 69 - (x - 52) * 6 / 45
        y1 = 93 + (x - 52) * 5 / 45
        c.paint(c.line([(x, y0 + 1), (x, y1 - 1)], 2.5), STEEL_SH)
    c.paint(c.line([(56, 72), (92, 67)], 2) & pail, lighter(STEEL))
    # Rim, a heap of nails inside, and nails spilling out with flat heads.
    rim = c.ellipse(97, 80.5, 6, 17.5)
    c.part(rim, GUN_SH)
    c.paint(c.ellipse(96, 80.5, 4, 15.5) & ~c.ellipse(97.5, 80.5, 3.6, 14), STEEL)
    for x, y in [(97, 72), (98, 84), (96, 90), (99, 77)]:
        c.paint(c.line([(x - 2, y - 1), (x + 2, y + 1)], 1.2), lighter(STEEL, 0.4))
    nail_col = (200, 206, 216)
    for (x0, y0), (x1, y1) in [((96, 70), (108, 63)), ((97, 81), (110, 82)), ((96, 91), (107, 97))]:
        c.part(c.line([(x0, y0), (x1, y1)], 2.2), nail_col, ow=1.2)
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)
        nx, ny = -dy / ln * 3.4, dx / ln * 3.4
        c.part(c.line([(x1 + nx, y1 + ny), (x1 - nx, y1 - ny)], 2.2), nail_col, ow=1.2)
    return c.image()


def bowl():
    c = Canvas(128)
    # Drawn upright, then tipped so the opening faces right.
    cx, cy = 86, 72
    dish = c.ellipse(cx, cy, 20, 24) & ~c.rect(0, 0, 128, cy)
    c.part(c.rect(cx - 8, cy + 22, cx + 8, cy + 27, r=2), YELLOW_SH)
    c.part(dish, YELLOW, YELLOW_SH, sd=(4, 2))
    for y in (cy + 7, cy + 14):
        c.paint(c.line([(cx - 22, y), (cx + 22, y)], 3) & dish, RED)
    rim = c.ellipse(cx, cy, 20, 6)
    c.part(rim, lighter(YELLOW, 0.3), ow=2)
    c.paint(c.ellipse(cx, cy + 0.5, 16.5, 4), WATER)
    c.paint(c.ellipse(cx - 4, cy - 0.5, 6, 1.5), lighter(WATER, 0.6))
    # Water sloshing over the rim.
    slosh = c.ellipse(cx + 6, cy - 5, 8, 5) | c.circle(cx - 4, cy - 4, 4)
    c.part(slosh & ~c.ellipse(cx, cy + 2, 20, 6), WATER, WATER_SH, sd=(1, 1), ow=1.8)
    c.rotate(62, cx, cy + 6)
    for x, y, r in [(102, 64, 2.6), (104, 74, 2)]:
        c.part(c.circle(x, y, r), WATER, ow=1.4)
    return c.image()


def melon():
    c = Canvas(128)
    m = c.ellipse(83, 91, 38, 25)
    c.outline(m)
    c.paint(m, (92, 178, 72))
    for k in range(-3, 4):
        c.paint(c.curve([(50, 91 + k * 7), (80, 80 + k * 9), (114, 91 + k * 7)], 3) & m, (48, 120, 52))
    c.paint(m & ~shift(m, 4 * SS, 5 * SS), (54, 128, 54))
    c.paint(c.ellipse(64, 76, 8, 3, rot=-15) & m, (170, 222, 140))
    # Cut face on the right end, red with seeds.
    cut = c.ellipse(112, 91, 9, 22) & m
    c.part(cut, (232, 242, 200), ow=1.6)
    flesh = c.ellipse(113, 91, 7, 19) & m
    c.paint(flesh, MELON_RED)
    for x, y in [(112, 82), (115, 92), (111, 100), (114, 76), (110, 91)]:
        c.paint(c.ellipse(x, y, 1, 1.8), INK)
    c.part(c.curve([(80, 66), (82, 60), (88, 58)], 2.5), BROWN, ow=1.4)
    return c.image()


def flamer():
    c = Canvas(128)
    # Pilot flame at the nozzle.
    c.part(c.ellipse(105, 72, 5, 3.5) | c.poly([(104, 69), (112, 72), (104, 75)]), ORANGE, ow=1.6)
    c.paint(c.ellipse(105, 72, 2.5, 1.8), YELLOW)
    # Hose from the tank to the gun.
    c.part(c.curve([(24, 96), (38, 100), (48, 84)], 4), GUN, ow=1.6)
    tank = c.rect(4, 59, 30, 98, r=12)
    c.part(tank, RED, RED_SH, sd=(4, 0))
    c.paint(c.rect(8, 64, 11, 92, r=1.5), lighter(RED))
    c.part(c.rect(12, 55, 22, 60, r=1.5), STEEL, ow=1.6)
    c.paint(c.rect(4, 74, 30, 78) & tank, STEEL)
    c.part(c.poly([(46, 76), (56, 76), (52, 96), (42, 96)]), WOOD, WOOD_SH, sd=(2, 0))
    c.part(c.line([(56, 78), (58, 86), (64, 86), (64, 78)], 2.2), GUN, ow=1.4)
    body = c.rect(32, 64, 72, 79, r=4)
    c.part(body, GUN, GUN_SH, sd=(0, 3))
    c.paint(c.rect(36, 66.5, 68, 68.5), lighter(GUN))
    c.part(c.rect(70, 68, 96, 75, r=1.5), STEEL, STEEL_SH, sd=(0, 2))
    c.part(c.poly([(92, 66), (102, 63), (102, 80), (92, 77)]), STEEL, STEEL_SH, sd=(0, 2))
    c.part(c.circle(40, 84, 3.2), ORANGE, ow=1.4)
    return c.image()


# ---- shots (32 x 32, centred, travelling right) -----------------------------------------------


def small_bullet(frame):
    c = Canvas(32)
    if frame == 2:
        for y in (13, 19):
            c.paint(c.line([(3, y), (8, y)], 1.4), (200, 200, 210))
    b = c.rect(9, 12.5, 20, 19.5, r=1) | c.ellipse(20, 16, 5, 3.5)
    c.part(b, BRASS, BRASS_SH, sd=(0, 1.5))
    c.paint(c.rect(9, 12.5, 12, 19.5), BRASS_SH)
    c.paint(c.line([(13, 14 if frame == 1 else 17.5), (21, 14 if frame == 1 else 17.5)], 1.2), lighter(BRASS, 0.6))
    return c.image()


def rifle_bullet(frame):
    c = Canvas(32)
    for i, y in enumerate((12.5, 16, 19.5)):
        x0 = 1 if (i + frame) % 2 else 4
        c.paint(c.line([(x0, y), (x0 + 5, y)], 1.3), (200, 200, 214))
    case = c.rect(8, 12, 19, 20, r=1)
    tip = c.poly([(18, 12), (24, 13), (29, 16), (24, 19), (18, 20)])
    c.part(case | tip, BRASS, BRASS_SH, sd=(0, 1.5))
    c.paint(tip, (214, 116, 60))
    c.paint(tip & ~shift(tip, 0, int(1.5 * SS)), (168, 84, 44))
    c.paint(c.line([(10, 14), (25, 14.2)], 1), lighter(BRASS, 0.6))
    return c.image()


def stone():
    c = Canvas(32)
    s = c.poly([(9, 13), (14, 8), (21, 9), (25, 14), (24, 21), (17, 24.5), (10, 22), (7.5, 17)])
    c.part(s, (164, 160, 152), (116, 112, 106), sd=(2, 2), hi=c.ellipse(13, 12.5, 3, 2, rot=-30))
    c.paint(c.circle(19, 18, 1), (116, 112, 106))
    return c.image()


def tart():
    c = Canvas(32)
    crust = c.rect(5, 8, 27, 25, r=3)
    c.part(crust, (232, 176, 104), (196, 132, 70), sd=(1.5, 1.5))
    icing = c.rect(8, 11, 24, 22, r=2.5)
    c.paint(icing, (255, 160, 196))
    c.paint(icing & ~shift(icing, int(1.5 * SS), int(1.5 * SS)), (236, 122, 164))
    for (x, y), col in zip([(11, 14), (16, 13), (21, 15), (13, 19), (19, 19), (16, 16.5)],
                           [BLUE, YELLOW, WHITE, (80, 200, 120), BLUE, WHITE]):
        c.paint(c.line([(x - 1, y), (x + 1, y + 0.6)], 1.2), col)
    return c.image()


def chain_round():
    c = Canvas(32)
    tail = c.poly([(2, 16), (12, 12.5), (12, 19.5)])
    c.part(tail, ORANGE, ow=1.1)
    c.paint(c.poly([(6, 16), (12, 14), (12, 18)]), YELLOW)
    b = c.rect(11, 13, 22, 19, r=1) | c.ellipse(22, 16, 5, 3)
    c.part(b, (255, 214, 90), ORANGE_SH, sd=(0, 1.2))
    c.paint(c.line([(13, 14.5), (24, 14.8)], 1), WHITE)
    return c.image()


def nail(frame):
    c = Canvas(32)
    a, b = ((7, 25), (24, 8)) if frame == 1 else ((7, 7), (24, 24))
    shaft = c.line([a, b], 3)
    c.part(shaft, STEEL, STEEL_SH, sd=(0.8, 0.8), ow=1.2)
    # Point at a, head at b.
    d = (b[0] - a[0], b[1] - a[1])
    ln = math.hypot(*d)
    nx, ny = -d[1] / ln, d[0] / ln
    head = c.poly([(b[0] + nx * 5, b[1] + ny * 5), (b[0] - nx * 5, b[1] - ny * 5),
                   (b[0] - nx * 5 + d[0] / ln * 2.5, b[1] - ny * 5 + d[1] / ln * 2.5),
                   (b[0] + nx * 5 + d[0] / ln * 2.5, b[1] + ny * 5 + d[1] / ln * 2.5)])
    c.part(head, STEEL, STEEL_SH, sd=(0.8, 0.8), ow=1.2)
    c.paint(c.poly([(a[0] + nx * 1.4, a[1] + ny * 1.4), (a[0] - nx * 1.4, a[1] - ny * 1.4),
                    (a[0] - d[0] / ln * 3, a[1] - d[1] / ln * 3)]) | c.line([a, b], 1), STEEL_SH)
    return c.image()


def water_splash():
    c = Canvas(32)
    drop = c.poly([(3, 16), (14, 10), (14, 22)]) | c.circle(18, 16, 7.5)
    c.part(drop, WATER, WATER_SH, sd=(1.5, 1.5), hi=c.ellipse(18, 12.5, 3, 1.8))
    for x, y, r in [(27, 8, 2.2), (28, 23, 2), (9, 7, 1.7), (8, 25, 1.7)]:
        c.part(c.circle(x, y, r), WATER, ow=1.1)
    return c.image()


def melon_chunk():
    c = Canvas(32)
    for x, y, r in [(5, 7, 2), (4, 24, 2.2), (27, 26, 1.7)]:
        c.part(c.circle(x, y, r), WATER, ow=1.1)
    rind = c.poly([(7, 21), (25, 21), (16, 5)]) | c.rect(7, 20, 25, 26, r=2)
    c.part(rind, (92, 178, 72), (54, 128, 54), sd=(0, 1.5))
    flesh = c.poly([(9, 20.5), (23, 20.5), (16, 7.5)])
    c.paint(flesh, MELON_RED)
    c.paint(c.rect(8, 20.5, 24, 22.5), (232, 242, 200))
    for x, y in [(14, 15), (18, 16), (16, 11.5)]:
        c.paint(c.ellipse(x, y, 0.9, 1.5), INK)
    return c.image()


def fire():
    c = Canvas(32)
    puff = c.circle(17, 17, 8) | c.circle(10, 18, 5.5) | c.circle(22, 11, 5) | c.poly([(3, 19), (10, 12), (10, 24)])
    c.part(puff, ORANGE, (226, 72, 36), sd=(1.5, 1.5))
    core = c.circle(17, 17, 4.5) | c.circle(12, 18, 3)
    c.paint(core, YELLOW)
    c.paint(c.circle(17, 16, 2), (255, 248, 200))
    return c.image()


# ---- the set ----------------------------------------------------------------------------------


def all_sprites():
    """(name, image) for every sprite, in the order the game lists them, and the template."""
    return [
        ("throw1", figure("throw")), ("stand", figure("stand")),
        ("sbull1", small_bullet(1)), ("sbull2", small_bullet(2)),
        ("bull1", rifle_bullet(1)), ("bull2", rifle_bullet(2)),
        ("stone", stone()), ("tart", tart()), ("rbull", chain_round()),
        ("nails", nail(1)), ("nails2", nail(2)), ("bowlb", water_splash()),
        ("waterb", melon_chunk()), ("fire", fire()),
        ("cact1", cactus(1)), ("cact2", cactus(2)), ("came1", camel(1)), ("came2", camel(2)),
        ("stop1", sign("STOP", 1, 5)), ("stop2", sign("STOP", 2, 5)),
        ("pots1", sign("POTS", 1, -5)), ("pots2", sign("POTS", 2, -5)),
        ("bbird1", bird("b", True)), ("bbird2", bird("b", False)),
        ("rbird1", bird("r", True)), ("rbird2", bird("r", False)),
        ("bee1", bee(1)), ("bee2", bee(2)), ("utree", utree()), ("pcloud", pcloud()),
        ("pistol", pistol()), ("rifle", rifle()), ("sling", sling()), ("toaster", toaster()),
        ("chain", chaingun()), ("bucket", bucket()), ("bowlw", bowl()), ("waterm", melon()),
        ("flamet", flamer()), ("logo", logo()), ("reddy2", balloon_template()),
    ]


SKIES = [(255, 255, 205), (255, 205, 255), (205, 255, 255), (255, 205, 205), (205, 255, 205),
         (205, 205, 255), (255, 255, 255)]


def keyed(img, bg):
    """The sprite over a background, with magenta keyed out as the game does."""
    rgb = np.asarray(img.convert("RGB"))
    shown = ~np.all(rgb == MAGENTA, axis=2)
    out = bg.copy()
    out.paste(img, (0, 0), Image.fromarray(shown.astype(np.uint8) * 255))
    return out


def recoloured(template, colour):
    """The balloon as the game paints it: lit red becomes colour, shaded red 7/8 of it."""
    shade = tuple(v * 7 // 8 for v in colour)
    px = template.copy()
    data = [colour if p == (255, 0, 0) else shade if p == (225, 37, 37) else p for p in px.getdata()]
    px.putdata(data)
    return px


def scene(sprites, sky, blocks, items, balloon=None):
    """A 640 x 480 mock-up of the game's view: sky, backdrop blocks, ground strip, sprites.

    items: (sprite name, screen x, screen y of the top-left corner, drawn side)."""
    view = Image.new("RGB", (640, 480), sky)
    d = ImageDraw.Draw(view)
    for x, w, h, colr in blocks:
        d.rectangle((x, 480 - h, x + w - 1, 479), fill=colr)
    d.rectangle((0, 432, 639, 479), fill=(224, 240, 255))

    def put(img, x, y, side):
        img = img.resize((side, side), Image.NEAREST)
        box = (x, y, x + side, y + side)
        view.paste(keyed(img, view.crop(box)), (x, y))

    if balloon is not None:  # string, balloon, held weapon: drawn before the objects
        colour, bx, by, weapon = balloon
        d.line([(bx + 32, by + 58)] + [(bx + 32 + 3 * math.sin(k / 3), by + 58 + 7.5 * k) for k in range(1, 28)], fill=(0, 0, 0))
        put(recoloured(sprites["reddy2"], colour), bx, by, 64)
        if weapon:
            put(sprites[weapon], bx - 32, by - 32, 128)
    for name, x, y, side in items:
        put(sprites[name], x, y, side)
    return view


def contact_sheet(sprites, path):
    """Every sprite on the game's sky tints with a dark backdrop block behind part of each, then
    two mock-ups of the game's view: the first view of a run, and a busy moment later on."""
    font = ImageFont.truetype(FONT_BOLD, 12)
    cell_w, cell_h, cols = 160, 168, 8
    small = [s for s in sprites if s[0] != "logo"]
    rows = (len(small) + cols - 1) // cols
    sheet = Image.new("RGB", (cell_w * cols, cell_h * rows + 480), (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    for i, (name, img) in enumerate(small):
        col, row = i % cols, i // cols
        x0, y0 = col * cell_w, row * cell_h
        sky = SKIES[i % len(SKIES)]
        d.rectangle((x0, y0, x0 + cell_w - 1, y0 + cell_h - 1), fill=sky)
        d.rectangle((x0 + cell_w // 2, y0 + 40, x0 + cell_w - 1, y0 + 140), fill=((i * 53) % 160, (i * 97) % 150, (i * 31) % 192))
        d.rectangle((x0, y0 + 140, x0 + cell_w - 1, y0 + cell_h - 1), fill=(224, 240, 255))
        scale = 1 if img.width >= 128 else (2 if img.width == 64 else 3)
        big = img.resize((img.width * scale, img.height * scale), Image.NEAREST)
        bx, by = x0 + (cell_w - big.width) // 2, y0 + 6 + (128 - big.height) // 2
        tile = keyed(big, sheet.crop((bx, by, bx + big.width, by + big.height)))
        sheet.paste(tile, (bx, by))
        label = f"{name} {img.width}" + (f" x{scale}" if scale > 1 else "")
        d.text((x0 + 6, y0 + cell_h - 20), label, font=font, fill=INK)
    sp = dict(sprites)
    y0 = cell_h * rows
    # The first view: camera at world x 200, the title at (320, 368), the stander at 640.
    first = scene(sp, (255, 255, 255), [(30, 140, 250, (40, 90, 150)), (400, 160, 170, (120, 60, 30))],
                  [("logo", 120, 112, 400), ("stand", 440, 352, 128)],
                  balloon=((255, 0, 0), 493, 224, None))
    busy = scene(sp, SKIES[2], [(0, 120, 300, (30, 120, 60)), (260, 200, 200, (140, 40, 120)), (520, 110, 340, (20, 30, 90))],
                 [("cact1", 40, 288, 192), ("utree", 220, -6, 128), ("stop2", 330, 288, 192), ("came1", 500, 352, 128),
                  ("bbird1", 300, 150, 64), ("rbird2", 420, 210, 64), ("bee1", 560, 120, 64), ("pcloud", 470, 10, 128),
                  ("throw1", 600, 352, 128), ("chain", 560, 300, 128),
                  ("sbull1", 250, 236, 32), ("rbull", 290, 240, 32), ("fire", 330, 230, 32), ("tart", 370, 246, 32),
                  ("waterb", 410, 226, 32), ("nails", 250, 280, 32), ("bowlb", 290, 280, 32), ("stone", 330, 282, 32),
                  ("bull1", 370, 280, 32)],
                 balloon=((40, 120, 255), 150, 200, "flamet"))
    sheet.paste(first, (0, y0))
    sheet.paste(busy, (640, y0))
    save_png(sheet, path)


def main(out_dir):
    sprites = all_sprites()
    os.makedirs(out_dir, exist_ok=True)
    for name, img in sprites:
        save_png(img, os.path.join(out_dir, name + ".png"))
    contact_sheet(sprites, os.path.join(HERE, "contact_sheet.png"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "game", "see"))
