#!/usr/bin/python3
"""The browser game's data file: every file the page rebuilds is the game's file, byte for byte.

    tests/web/data_pack_test.py PAGE_FOLDER [CHECK...]

The packer (platform/web/pack_files.py) and the page's unpacker (platform/web/unpack_files.js,
run by node) on the game's own files and on WAV files made to reach the coder's edges; and the
page in a real headless Chromium, whose rebuilt game folder must hold the files of game/; and
the page's font, kept to the characters the game draws, rendering each of them as the whole
face does.
"""
import ctypes
import ctypes.util
import hashlib
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "platform", "web"))
import cdp  # noqa: E402
import pack_files  # noqa: E402

PAGE = None
# The whole face the page's font is kept from (cmake/Web.cmake).
WHOLE_FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
UNPACK = os.path.join(ROOT, "platform", "web", "unpack_files.js")
# Node reads a pack and prints each rebuilt file as name and hex bytes, or the error it threw.
NODE_UNPACK = """
const unpack = require(process.argv[1]);
try {
  const files = unpack(require('fs').readFileSync(process.argv[2]));
  console.log(JSON.stringify(files.map(f => [f.name, Buffer.from(f.data).toString('hex')])));
} catch (e) {
  console.log(JSON.stringify({ error: String(e) }));
}
"""


def node_unpack(pack):
    node = shutil.which("nodejs") or shutil.which("node")
    with tempfile.NamedTemporaryFile(suffix=".pack") as f:
        f.write(pack)
        f.flush()
        out = subprocess.run([node, "-e", NODE_UNPACK, UNPACK, f.name], capture_output=True,
                             text=True, check=True).stdout
    result = json.loads(out)
    if isinstance(result, dict):
        return result
    return {name: bytes.fromhex(data) for name, data in result}


def pack(entries):
    """The packed file of (name, bytes) entries, and the kind each was packed as."""
    with tempfile.TemporaryDirectory() as work:
        args = []
        for i, (name, data) in enumerate(entries):
            path = os.path.join(work, str(i))
            with open(path, "wb") as f:
                f.write(data)
            args.append("%s=%s" % (name, path))
        out = os.path.join(work, "out.data")
        pack_files.main([out] + args)
        with open(out, "rb") as f:
            packed = f.read()
    kinds = {}
    pos = 8
    (count,) = struct.unpack_from("<I", packed, pos)
    pos += 4
    for _ in range(count):
        (length,) = struct.unpack_from("<H", packed, pos)
        name = packed[pos + 2:pos + 2 + length].decode()
        kind, size = struct.unpack_from("<BI", packed, pos + 2 + length)
        kinds[name] = kind
        pos += 2 + length + 5
        if kind == 0:
            pos += size
            continue
        channels, equal, _, head = struct.unpack_from("<BBII", packed, pos)
        pos += 10 + head
        pos += 4 + struct.unpack_from("<I", packed, pos)[0]
        for _ in range(1 if channels == 1 or equal else 2):
            pos += 4 + struct.unpack_from("<I", packed, pos)[0]
    if pos != len(packed):
        raise ValueError("the pack holds more than its files")
    return packed, kinds


def wav(frames, channels=2, bits=16, after=b"", fmt_extra=b""):
    """A WAV file of the given frames (tuples of samples), with chunks after the samples."""
    width = bits // 8
    code = "<%d%s" % (len(frames) * channels, "h" if bits == 16 else "B")
    samples = struct.pack(code, *[s for frame in frames for s in frame])
    fmt = struct.pack("<HHIIHH", 1, channels, 44100, 44100 * channels * width,
                      channels * width, bits) + fmt_extra
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"data" + struct.pack("<I", len(samples)) + samples + after)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(count, step=1):
    """A wave that climbs and falls over the whole 16-bit range."""
    return [((i * 977 * step) % 65536) - 32768 for i in range(count)]


class Generic(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte),
                ("palette", ctypes.c_void_p)]


class GlyphSlot(ctypes.Structure):
    """FreeType's FT_GlyphSlotRec, as far as the rendered bitmap."""
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p),
                ("next", ctypes.c_void_p), ("glyph_index", ctypes.c_uint), ("generic", Generic),
                ("metrics", ctypes.c_long * 8), ("linear", ctypes.c_long * 2),
                ("advance", ctypes.c_long * 2), ("format", ctypes.c_int), ("bitmap", Bitmap),
                ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class SizeRec(ctypes.Structure):
    _fields_ = [("face", ctypes.c_void_p), ("generic", Generic), ("ppem", ctypes.c_ushort * 2),
                ("scale", ctypes.c_long * 2), ("metrics", ctypes.c_long * 4)]


class FaceRec(ctypes.Structure):
    """FreeType's FT_FaceRec, as far as its glyph slot and size."""
    _fields_ = [("counts", ctypes.c_long * 5), ("names", ctypes.c_char_p * 2),
                ("num_fixed_sizes", ctypes.c_int), ("available_sizes", ctypes.c_void_p),
                ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p),
                ("generic", Generic), ("bbox", ctypes.c_long * 4),
                ("units_per_EM", ctypes.c_ushort), ("lines", ctypes.c_short * 7),
                ("glyph", ctypes.POINTER(GlyphSlot)), ("size", ctypes.POINTER(SizeRec))]


def rendered_glyphs(font, sizes):
    """What FreeType renders of each character 0 to 255 at each pixel size, as the game asks
    for it (FT_Load_Char with FT_LOAD_RENDER): the size's metrics, then per character its
    metrics, advance, bitmap place and rows (None where it cannot be loaded)."""
    freetype = ctypes.CDLL(ctypes.util.find_library("freetype"))
    library = ctypes.c_void_p()
    face = ctypes.POINTER(FaceRec)()
    if freetype.FT_Init_FreeType(ctypes.byref(library)) != 0:
        raise RuntimeError("FreeType did not start")
    try:
        if freetype.FT_New_Face(library, font.encode(), ctypes.c_long(0), ctypes.byref(face)):
            raise RuntimeError("FreeType cannot read " + font)
        out = []
        for size in sizes:
            freetype.FT_Set_Pixel_Sizes(face, ctypes.c_uint(0), ctypes.c_uint(size))
            out.append(tuple(face.contents.size.contents.metrics))
            for ch in range(256):
                if freetype.FT_Load_Char(face, ctypes.c_ulong(ch), ctypes.c_int(4)) != 0:
                    out.append(None)
                    continue
                slot = face.contents.glyph.contents
                bitmap = slot.bitmap
                rows = [bytes(bitmap.buffer[r * bitmap.pitch:r * bitmap.pitch + bitmap.width])
                        for r in range(bitmap.rows)]
                out.append((tuple(slot.metrics), tuple(slot.advance), slot.bitmap_left,
                            slot.bitmap_top, bitmap.width, bitmap.rows, rows))
        return out
    finally:
        freetype.FT_Done_FreeType(library)


class PackTest(unittest.TestCase):
    def test_game_files_come_back_byte_for_byte(self):
        entries = []
        for folder in ("see", "hearm"):
            path = os.path.join(ROOT, "game", folder)
            for name in sorted(os.listdir(path)):
                with open(os.path.join(path, name), "rb") as f:
                    entries.append(("/game/%s/%s" % (folder, name), f.read()))
        packed, kinds = pack(entries)
        rebuilt = node_unpack(packed)
        self.assertEqual(sorted(rebuilt), sorted(name for name, _ in entries))
        for name, data in entries:
            self.assertEqual(hashlib.sha256(rebuilt[name]).hexdigest(),
                             hashlib.sha256(data).hexdigest(), name)
        # Every effect is coded, not kept: together they take well under half their size.
        effects = [(name, data) for name, data in entries if name.endswith(".wav")]
        self.assertTrue(effects)
        self.assertEqual({kinds[name] for name, _ in effects}, {1})
        coded, _ = pack(effects)
        self.assertLess(len(coded), sum(len(data) for _, data in effects) / 2)

    def test_edge_cases_come_back_byte_for_byte(self):
        wave = tone(3000)
        cases = [
            # name, file, packed as (0 kept, 1 coded)
            ("equal.wav", wav([(s, s) for s in wave]), 1),
            ("stereo.wav", wav([(s, -1 - s) for s in wave]), 1),
            # Smooth waves, which the higher predictor orders code best.
            ("smooth.wav", wav([(round(30000 * math.sin(i / 40)),) * 2 for i in range(4000)]), 1),
            ("smooth-stereo.wav", wav([(round(30000 * math.sin(i / 60)),
                                        round(20000 * math.cos(i / 90))) for i in range(3000)]), 1),
            # A cubic, which only the fourth order predicts exactly.
            ("cubic.wav", wav([(i * (i - 1) * (i - 2) // 6,) for i in range(50)],
                              channels=1), 1),
            ("mono.wav", wav([(s,) for s in tone(2049, 5)], channels=1), 1),
            # The largest steps the predictors can meet: full scale flipping every sample.
            ("extremes.wav", wav([(32767, -32768) if i % 2 else (-32768, 32767)
                                  for i in range(1500)]), 1),
            ("silence.wav", wav([(0, 0)] * 1024), 1),
            ("one-block.wav", wav([(s, s) for s in tone(1024, 3)]), 1),
            ("one-more.wav", wav([(s, s) for s in tone(1025, 3)]), 1),
            ("empty.wav", wav([]), 1),
            # A chunk after the samples, with its pad byte, and a longer format chunk.
            ("chunks.wav", wav([(s, s) for s in wave[:700]], after=b"LIST\x03\x00\x00\x00abc\x00",
                               fmt_extra=b"\x00\x00"), 1),
            ("8-bit.wav", wav([(i % 256, i % 256) for i in range(500)], bits=8), 0),
            ("cut.wav", wav([(s, s) for s in wave])[:5001], 0),
            # Samples that end inside a frame: 7 bytes of 16-bit stereo, and the pad byte.
            ("odd.wav", wav([(1, 1), (2, 2)]).replace(b"data\x08", b"data\x07"), 0),
            ("not-a-wave.wav", b"RIFX" + bytes(40), 0),
            ("picture.png", bytes(range(256)) * 3, 0),
            ("nothing", b"", 0),
        ]
        packed, kinds = pack([("/game/hearm/" + name, data) for name, data, _ in cases])
        rebuilt = node_unpack(packed)
        for name, data, kind in cases:
            self.assertEqual(kinds["/game/hearm/" + name], kind, name)
            self.assertEqual(rebuilt["/game/hearm/" + name], data, name)

    def test_damaged_packs_fail(self):
        packed, _ = pack([("/game/hearm/a.wav", wav([(s, s) for s in tone(4000)])),
                          ("/game/see/b.png", b"picture")])
        for damaged in (packed[:len(packed) // 2], packed[:-1], b"SFFILES2" + packed[8:],
                        packed[:20]):
            self.assertIn("error", node_unpack(damaged))


class PageTest(unittest.TestCase):
    def test_font_renders_as_the_whole_face(self):
        with open(os.path.join(PAGE, "skyfloater.data"), "rb") as f:
            files = node_unpack(f.read())
        with tempfile.NamedTemporaryFile(suffix=".ttf") as kept:
            kept.write(files["/fonts/LiberationSans-Regular.ttf"])
            kept.flush()
            self.assertLess(os.path.getsize(kept.name), os.path.getsize(WHOLE_FONT) / 4)
            sizes = range(6, 61)
            whole, ours = rendered_glyphs(WHOLE_FONT, sizes), rendered_glyphs(kept.name, sizes)
        self.assertEqual(len(whole), len(ours))
        for i, (a, b) in enumerate(zip(whole, ours)):
            self.assertEqual(a, b, "size %d, character %d" % (sizes[i // 257], i % 257 - 1))

    def test_page_rebuilds_the_game_folder(self):
        expected = {}
        for folder in ("see", "hearm"):
            path = os.path.join(ROOT, "game", folder)
            for name in os.listdir(path):
                with open(os.path.join(path, name), "rb") as f:
                    expected["/game/%s/%s" % (folder, name)] = hashlib.sha256(f.read()).hexdigest()
        with cdp.static_server(PAGE) as url:
            browser = cdp.Browser()
            try:
                browser.navigate(url + "index.html")
                browser.wait_for("typeof Module === 'object' && (Module.framesShown || 0) >= 1",
                                 timeout=120, what="the game's first frame")
                found = browser.evaluate("""(async function () {
                  var hashes = {};
                  for (var folder of ['/game/see', '/game/hearm']) {
                    for (var name of FS.readdir(folder)) {
                      if (name === '.' || name === '..') continue;
                      var bytes = FS.readFile(folder + '/' + name);
                      var digest = await crypto.subtle.digest('SHA-256', bytes);
                      hashes[folder + '/' + name] = Array.from(new Uint8Array(digest),
                        function (b) { return ('0' + b.toString(16)).slice(-2); }).join('');
                    }
                  }
                  return hashes;
                })()""")
                errors = browser.console_errors()
            finally:
                browser.close()
        self.assertEqual(found, expected)
        self.assertEqual(errors, [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    PAGE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
