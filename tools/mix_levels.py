"""Levels of the game's mix: how often a recording of play clips, and the balance between the
music and the loudest sound effect in the shipped files.

Usage: mix_levels.py <recording.raw> <hearm folder>
The recording is raw signed 16-bit little-endian stereo at 44100 Hz, as SDL's disk audio driver
writes the game's output. A second of play counts as clipped when any of its samples sits at
full scale: the mixer clips there, so a sum that went beyond it was cut.
"""

import math
import os
import subprocess
import sys
import tempfile

import numpy as np

RATE = 44100
FULL = 32767


def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")


def rms(samples):
    s = samples.astype(np.float64) / FULL
    return math.sqrt(float(np.mean(s * s))) if s.size else 0.0


def read_wav(path):
    """The samples of a 16-bit PCM WAV file: the "data" chunk, wherever it starts."""
    with open(path, "rb") as f:
        data = f.read()
    at = 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4: at + 8], "little")
        if data[at: at + 4] == b"data":
            return np.frombuffer(data[at + 8: at + 8 + size], "<i2")
        at += 8 + size + (size & 1)
    raise ValueError(path + ": no data chunk")


def read_ogg(path):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "music.raw")
        subprocess.run(["oggdec", "--quiet", "--raw", "--bits", "16", "--sign", "1", "--endianness", "0",
                        "-o", raw, path], check=True)
        return np.fromfile(raw, "<i2")


def recording(path):
    pcm = np.fromfile(path, "<i2")
    per_second = RATE * 2
    seconds = len(pcm) // per_second
    if seconds == 0:
        raise ValueError(path + ": less than a second of sound")
    blocks = pcm[: seconds * per_second].reshape(seconds, per_second)
    at_limit = (blocks >= FULL) | (blocks <= -FULL - 1)
    clipped = int(np.count_nonzero(at_limit.any(axis=1)))
    print(f"recording: {seconds} s, clipped in {clipped} s ({100.0 * clipped / seconds:.1f} %), "
          f"{int(np.count_nonzero(at_limit))} samples at full scale")
    print(f"recording: RMS {db(rms(pcm)):.1f} dBFS")


def assets(folder):
    music = read_ogg(os.path.join(folder, "theme.ogg"))
    music_rms = rms(music)
    print(f"music: RMS {db(music_rms):.1f} dBFS, peak {db(np.max(np.abs(music)) / FULL):.1f} dBFS")
    effects = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".wav"):
            effects[name[:-4]] = read_wav(os.path.join(folder, name))
    loudest = max(effects, key=lambda n: rms(effects[n]))
    louder_rms = rms(effects[loudest])
    peak = max(int(np.max(np.abs(s.astype(np.int32)))) for s in effects.values())
    print(f"loudest effect: {loudest}, RMS {db(louder_rms):.1f} dBFS; "
          f"highest effect peak {db(peak / FULL):.1f} dBFS")
    print(f"balance: music {db(music_rms) - db(louder_rms):+.1f} dB against the loudest effect")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: mix_levels.py <recording.raw> <hearm folder>")
    recording(sys.argv[1])
    assets(sys.argv[2])


if __name__ == "__main__":
    main()
