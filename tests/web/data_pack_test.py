#!/usr/bin/python3
"""The browser game's data file: every file the page rebuilds is the game's file, byte for byte.

    tests/web/data_pack_test.py PAGE_FOLDER [CHECK...]

The packer (platform/web/pack_files.py) and the page's unpacker (platform/web/unpack_files.js,
run by node) on the game's own files and on WAV files made to reach the coder's edges; and the
page in a real headless Chromium, whose rebuilt game folder must hold the files of game/.
"""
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
                      var digest = await crypto.subtle.digest('SHA-256', FS.readFile(folder + '/' + name));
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
