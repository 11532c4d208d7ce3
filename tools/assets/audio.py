"""Shared pieces of the sound and music generators: oscillators, envelopes, filters and a WAV
writer that produces exactly the layout the game's loader expects (RIFF, "fmt " at offset 12,
16-bit signed stereo PCM at 44100 Hz, then "data")."""

import math
import struct

import numpy as np

RATE = 44100

# Headroom for the game's mix. The mixer adds the music and every effect that plays and clips
# the sum at full scale, and a typical moment of play has the music and up to four effects at
# once. So no file comes near full scale: the music peaks at MUSIC_PEAK, and every effect at
# EFFECT_GAIN times its own level (sounds.py), which keeps the music's balance against the
# effects as it was when each file was normalised on its own. tools/measure-mix measures the
# result in a recording of play.
MUSIC_PEAK = 0.45
EFFECT_GAIN = 0.5


def seconds(d):
    return np.arange(int(round(d * RATE))) / RATE


def phase(freq, n=None):
    """Running phase (in cycles) of a frequency that may change per sample."""
    f = np.full(n, float(freq)) if np.isscalar(freq) else np.asarray(freq, float)
    return np.cumsum(f) / RATE


def sine(freq, n=None):
    return np.sin(2 * math.pi * phase(freq, n))


def square(freq, n=None, soft=4.0):
    """A square wave with rounded edges (tanh of a sine), which keeps aliasing down."""
    return np.tanh(soft * np.sin(2 * math.pi * phase(freq, n))) / math.tanh(soft)


def saw(freq, n=None, harmonics=12):
    p = 2 * math.pi * phase(freq, n)
    f = np.full(n, float(freq)) if np.isscalar(freq) else np.asarray(freq, float)
    out = np.zeros_like(p)
    for k in range(1, harmonics + 1):
        # Drop harmonics above the Nyquist limit sample by sample.
        out += np.where(f * k < RATE / 2, np.sin(k * p) / k, 0.0)
    return out * (2 / math.pi)


def sweep(f0, f1, n, curve="exp"):
    x = np.linspace(0.0, 1.0, n)
    return f0 * (f1 / f0) ** x if curve == "exp" else f0 + (f1 - f0) * x


def decay(n, tau, attack=0.002):
    """Exponential decay with time constant tau seconds and a short linear attack."""
    t = np.arange(n) / RATE
    env = np.exp(-t / tau)
    a = max(1, int(attack * RATE))
    env[:a] *= np.linspace(0.3, 1.0, a)
    return env


def adsr(n, a=0.005, d=0.05, s=0.7, r=0.05):
    env = np.full(n, s)
    na, nd, nr = int(a * RATE), int(d * RATE), int(r * RATE)
    na = min(na, n)
    env[:na] = np.linspace(0.0, 1.0, na, endpoint=False)
    nd = min(nd, n - na)
    env[na:na + nd] = np.linspace(1.0, s, nd, endpoint=False)
    if nr > 0 and n > nr:
        env[n - nr:] *= np.linspace(1.0, 0.0, nr)
    return env


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff may be an array (a sweeping filter)."""
    c = np.broadcast_to(np.asarray(cutoff, float), x.shape)
    a = 1.0 - np.exp(-2 * math.pi * c / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def highpass(x, cutoff):
    return x - lowpass(x, cutoff)


def bandpass(x, centre, q=2.0):
    """A state-variable band-pass; centre may sweep."""
    c = np.broadcast_to(np.asarray(centre, float), x.shape)
    f = 2 * np.sin(math.pi * np.minimum(c, RATE / 6) / RATE)
    damp = 1.0 / q
    low = band = 0.0
    y = np.empty_like(x)
    for i in range(len(x)):
        high = x[i] - low - damp * band
        band += f[i] * high
        low += f[i] * band
        y[i] = band
    return y


def noise(n, seed):
    return np.random.default_rng(seed).uniform(-1.0, 1.0, n)


def mix(*parts):
    """Adds signals of different lengths, each given as (offset seconds, signal) or a signal."""
    items = [(0.0, p) if isinstance(p, np.ndarray) else p for p in parts]
    n = max(int(round(o * RATE)) + len(s) for o, s in items)
    out = np.zeros(n)
    for o, s in items:
        i = int(round(o * RATE))
        out[i:i + len(s)] += s
    return out


def to_int16(x, peak):
    """Scales to the given peak (fraction of full scale) and quantises; x may be mono or (n, 2)."""
    m = float(np.max(np.abs(x)))
    if m == 0:
        raise ValueError("silent signal")
    return np.clip(np.rint(x / m * peak * 32767), -32768, 32767).astype("<i2")


def write_wav(path, samples):
    """samples: int16 array, mono (n,) or stereo (n, 2). Writes 16-bit stereo PCM at 44100 Hz."""
    s = np.asarray(samples, "<i2")
    if s.ndim == 1:
        s = np.stack([s, s], axis=1)
    data = s.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)
