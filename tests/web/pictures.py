"""Pictures for the browser tests: PNG screenshots decoded to rows of RGB, compared, and the
balloon found in them."""
import struct
import zlib


def decode_png(data):
    """(width, height, rows of bytes R, G, B per pixel) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("only 8-bit RGB or RGBA PNGs without interlacing")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = row
        if channels == 4:
            row = bytearray(v for i, v in enumerate(row) if i % 4 != 3)
        rows.append(bytes(row))
    return width, height, rows


def largest_difference(first, second):
    """The largest difference of one channel between two pictures of the same size, and how
    many pixels differ at all."""
    w1, h1, rows1 = first
    w2, h2, rows2 = second
    if (w1, h1) != (w2, h2):
        raise AssertionError("sizes differ: %dx%d and %dx%d" % (w1, h1, w2, h2))
    largest, differing = 0, 0
    for a, b in zip(rows1, rows2):
        if a == b:
            continue
        for x in range(w1):
            d = max(abs(a[3 * x + k] - b[3 * x + k]) for k in range(3))
            if d:
                differing += 1
                largest = max(largest, d)
    return largest, differing


def colour_at_most(picture, box, skip=((255, 255, 255),)):
    """The most common colour inside box (x0, y0, x1, y1), leaving out the colours in skip."""
    _, _, rows = picture
    counts = {}
    x0, y0, x1, y1 = box
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            c = (row[3 * x], row[3 * x + 1], row[3 * x + 2])
            if c not in skip:
                counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


def centre_of_colour(picture, colour, least=200):
    """The centre of the pixels of exactly this colour, or None when there are fewer than
    least of them."""
    width, _, rows = picture
    xs = ys = count = 0
    r, g, b = colour
    for y, row in enumerate(rows):
        for x in range(width):
            if row[3 * x] == r and row[3 * x + 1] == g and row[3 * x + 2] == b:
                xs += x
                ys += y
                count += 1
    return (xs / count, ys / count) if count >= least else None


def largest_difference_in(first, second, box):
    """largest_difference inside box (x0, y0, x1, y1) only."""
    x0, y0, x1, y1 = box
    cut = lambda p: (x1 - x0, y1 - y0, [r[3 * x0:3 * x1] for r in p[2][y0:y1]])
    return largest_difference(cut(first), cut(second))


def flat_colours(picture, run=40, wide=30, ground=432, skip=((255, 255, 255),)):
    """Colours of the flat backdrop blocks standing on the ground, whose colours, places and
    heights are chosen at random: colours that fill a column for at least run pixels down to
    the ground's first row, or that fill the row just above the ground for at least wide pixels
    (a low block) or up to the picture's edge (a block partly out of view). The balloon's
    helper stands on the ground too, but no colour of his is that tall or that wide."""
    width, height, data = picture
    found = set()
    for x in range(width):
        start = 0
        for y in range(1, height + 1):
            if y == height or data[y][3 * x:3 * x + 3] != data[start][3 * x:3 * x + 3]:
                colour = tuple(data[start][3 * x:3 * x + 3])
                if y == ground and y - start >= run and colour not in skip:
                    found.add(colour)
                start = y
    row = data[ground - 1]
    start = 0
    for x in range(1, width + 1):
        if x == width or row[3 * x:3 * x + 3] != row[3 * start:3 * start + 3]:
            colour = tuple(row[3 * start:3 * start + 3])
            if (x - start >= wide or start == 0 or x == width) and colour not in skip:
                found.add(colour)
            start = x
    return found


def compare_fixed_parts(first, second, random_boxes=(), margin=2):
    """(largest difference, differing pixels, pixels compared) over the pixels that neither
    picture covers with a backdrop block (nor within margin pixels of one) and that lie in none
    of random_boxes (x0, y0, x1, y1)."""
    width, height, _ = first
    masked = [bytearray(width) for _ in range(height)]
    for picture in (first, second):
        colours = flat_colours(picture)
        for y, row in enumerate(picture[2]):
            for x in range(width):
                if tuple(row[3 * x:3 * x + 3]) in colours:
                    for yy in range(max(0, y - margin), min(height, y + margin + 1)):
                        m = masked[yy]
                        for xx in range(max(0, x - margin), min(width, x + margin + 1)):
                            m[xx] = 1
    for x0, y0, x1, y1 in random_boxes:
        for y in range(y0, y1):
            for x in range(x0, x1):
                masked[y][x] = 1
    largest = differing = compared = 0
    for y in range(height):
        a, b, m = first[2][y], second[2][y], masked[y]
        for x in range(width):
            if m[x]:
                continue
            compared += 1
            d = max(abs(a[3 * x + k] - b[3 * x + k]) for k in range(3))
            if d:
                differing += 1
                largest = max(largest, d)
    return largest, differing, compared


def pixels_of_colour(picture, colour, box=None):
    """How many pixels have exactly this colour, inside box (x0, y0, x1, y1) or anywhere."""
    width, height, rows = picture
    x0, y0, x1, y1 = box or (0, 0, width, height)
    x0, y0, x1, y1 = max(0, int(x0)), max(0, int(y0)), min(width, int(x1)), min(height, int(y1))
    pixel = bytes(colour)
    count = 0
    for row in rows[y0:y1]:
        part = row[3 * x0:3 * x1]
        count += sum(1 for i in range(0, len(part), 3) if part[i:i + 3] == pixel)
    return count
