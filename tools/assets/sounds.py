"""Makes the game's twenty-nine sound effects in game/hearm/.

Effects are synthesised here; the voice exclamations are spoken by espeak-ng and reshaped by
sox (pitch, bends, growl) into a cartoon character. Every sound starts on its first sample,
ends with a short fade and peaks at its own level, well below full scale (see audio.py); "type"
and "pop" are kept quiet and very short because they repeat many times a second.
"""

import math
import os
import subprocess
import sys

import numpy as np

from audio import (EFFECT_GAIN, RATE, adsr, bandpass, decay, highpass, lowpass, mix, noise, saw,
                   seconds, sine, square, sweep, to_int16, write_wav)

# Level of each sound against the others, as the fraction of full scale it would peak at alone;
# sounds with a lot of sustained energy sit a little lower so that no effect drowns the others.
# The file peaks at EFFECT_GAIN times this, leaving headroom for the mix.
DEFAULT_PEAK = 0.89
PEAKS = {"upp": 0.62, "pop": 0.45, "type": 0.35, "wind": 0.7, "bzz": 0.6, "sad": 0.8, "rec": 0.8, "uke": 0.85}


def n_of(d):
    return int(round(d * RATE))


def tone(freq, d, tau, shape=sine):
    n = n_of(d)
    return shape(freq, n) * decay(n, tau)


# ---- weapons --------------------------------------------------------------------------------


def snd_bull():
    """The generic throw: a short punchy thump with a flick of air."""
    n = n_of(0.14)
    body = sine(sweep(260, 70, n), n) * decay(n, 0.045)
    air = bandpass(noise(n, 11), sweep(3000, 900, n), q=1.5) * decay(n, 0.02)
    return body + 0.9 * air


def snd_shoo():
    """Pistol: a cartoon "pew"."""
    n = n_of(0.18)
    zap = square(sweep(1900, 260, n), n, soft=2.5) * decay(n, 0.06)
    puff = lowpass(noise(n, 12), 2500) * decay(n, 0.015)
    return 0.7 * zap + 0.8 * puff


def snd_shot():
    """Rifle: a crack, a boom and a short rolling echo."""
    n = n_of(0.45)
    crack = highpass(noise(n, 13), 900) * decay(n, 0.012)
    boom = sine(sweep(120, 45, n), n) * decay(n, 0.09)
    rumble = lowpass(noise(n, 14), 400) * decay(n, 0.12)
    dry = crack + 1.2 * boom + 1.5 * rumble
    return mix(dry, (0.09, 0.35 * dry[: n_of(0.3)]))


def snd_metal():
    """A bright metallic clang (toaster fire, signs and tree appearing)."""
    n = n_of(0.6)
    parts = [(523, 1.0, 0.25), (1347, 0.6, 0.16), (2231, 0.45, 0.1), (3110, 0.3, 0.07), (797, 0.5, 0.2)]
    ring = sum(a * sine(f * (1 + 0.003 * np.sin(2 * math.pi * 6 * seconds(0.6))), n) * decay(n, tau) for f, a, tau in parts)
    hit = highpass(noise(n, 15), 2000) * decay(n, 0.006)
    return ring + 0.8 * hit


# ---- pickups --------------------------------------------------------------------------------


def click(seed, d=0.03, centre=3500):
    n = n_of(d)
    return bandpass(noise(n, seed), centre, q=3) * decay(n, 0.006)


def snd_ac():
    """Cocking a small gun: click, clack."""
    return mix(click(21), (0.11, 1.2 * click(22, centre=2200)), (0.11, 0.5 * tone(180, 0.06, 0.02)))


def snd_ace():
    """Racking a big gun: two heavy clacks and a rising whine of power."""
    n = n_of(0.42)
    whine = square(sweep(300, 900, n), n, soft=1.5) * adsr(n, 0.02, 0.1, 0.5, 0.15) * 0.35
    return mix(click(23, 0.05, 1800), (0.12, 1.3 * click(24, 0.05, 1200)),
               (0.12, 0.6 * tone(110, 0.1, 0.03)), (0.05, whine))


def pluck(freq, d, seed, bright=0.5):
    """Karplus-Strong plucked string."""
    n = n_of(d)
    period = int(round(RATE / freq))
    buf = list(noise(period, seed) * 0.8)
    out = np.empty(n)
    prev = 0.0
    for i in range(n):
        v = buf[i % period]
        out[i] = v
        nxt = buf[(i + 1) % period]
        buf[i % period] = 0.996 * (bright * v + (1 - bright) * nxt * 0.5 + (1 - bright) * prev * 0.5)
        prev = v
    return out


def snd_uke():
    """A cheerful ukulele strum (G C E A, a C6 chord)."""
    notes = [392.0, 261.6, 329.6, 440.0]
    parts = [(i * 0.022, pluck(f, 0.7 - i * 0.022, 30 + i)) for i, f in enumerate(notes)]
    out = mix(*parts)
    return out * adsr(len(out), 0.001, 0.05, 1.0, 0.12)


def snd_harm():
    """Harmonica: a reedy major chord breathed in with a wobble."""
    n = n_of(0.55)
    t = seconds(0.55)
    vib = 1 + 0.006 * np.sin(2 * math.pi * 5.5 * t)
    reed = sum(square(f * vib, n, soft=1.8) + 0.3 * saw(f * 2 * vib, n, 6) for f in (523.3, 659.3, 784.0))
    reed = lowpass(reed, 3500)
    return reed * adsr(n, 0.01, 0.08, 0.8, 0.12) * (1 + 0.15 * np.sin(2 * math.pi * 7 * t))


# ---- hits, appearances and deaths -----------------------------------------------------------


def snd_hit():
    """A shot lands: a short thwack."""
    n = n_of(0.11)
    return bandpass(noise(n, 41), 1400, q=1.2) * decay(n, 0.02) + 0.9 * tone(150, 0.11, 0.03)


def snd_hitt():
    """The blue bird takes a shot: thwack and an indignant chirp."""
    n = n_of(0.16)
    chirp = sine(sweep(2400, 3600, n), n) * adsr(n, 0.003, 0.03, 0.6, 0.05)
    return mix(0.8 * snd_hit(), (0.02, 0.7 * chirp))


def snd_ting():
    """A shot pings off a sign."""
    n = n_of(0.35)
    return (sine(2637, n) * decay(n, 0.12) + 0.5 * sine(5950, n) * decay(n, 0.05)
            + 0.3 * sine(4180, n) * decay(n, 0.08) + 0.5 * np.pad(click(42, 0.02, 6000), (0, n - n_of(0.02))))


def snd_upp():
    """Something rises out of the ground: a slide whistle going up."""
    n = n_of(0.34)
    t = seconds(0.34)
    f = sweep(330, 990, n) * (1 + 0.01 * np.sin(2 * math.pi * 12 * t))
    return (sine(f, n) + 0.15 * sine(2 * f, n)) * adsr(n, 0.005, 0.05, 0.85, 0.06)


def caw(f0, d, seed):
    n = n_of(d)
    t = seconds(d)
    f = f0 * (1 + 0.25 * np.exp(-t / 0.03)) * (1 - 0.12 * t / d)
    buzz = saw(f * (1 + 0.02 * np.sin(2 * math.pi * 70 * t)), n, 20)
    voice = bandpass(buzz, 1300, q=2) + 0.6 * bandpass(buzz, 2600, q=3) + 0.2 * bandpass(noise(n, seed), 2000, q=1)
    return voice * adsr(n, 0.004, 0.04, 0.8, 0.06)


def snd_caw():
    """A bird arrives: caw caw."""
    return mix(caw(520, 0.2, 51), (0.26, 0.9 * caw(480, 0.24, 52)))


def snd_cawd():
    """A bird is shot down: a strangled squawk falling away, and a puff of feathers."""
    n = n_of(0.5)
    t = seconds(0.5)
    f = 700 * (1 - 0.55 * t / 0.5)
    buzz = saw(f * (1 + 0.04 * np.sin(2 * math.pi * 45 * t)), n, 20)
    sq = (bandpass(buzz, 1400, q=2) + 0.5 * bandpass(buzz, 2800, q=3)) * adsr(n, 0.004, 0.05, 0.8, 0.12)
    poof = lowpass(noise(n, 53), 1800) * decay(n, 0.05)
    return sq + 0.7 * poof


def snd_qui():
    """A sign or tree is knocked down: a falling whistle and a bonk."""
    n = n_of(0.36)
    fall = sine(sweep(1400, 300, n), n) * adsr(n, 0.004, 0.02, 0.8, 0.04) * 0.7
    return mix(fall, (0.3, tone(95, 0.25, 0.06) * 1.3), (0.3, 0.8 * lowpass(noise(n_of(0.15), 54), 900) * decay(n_of(0.15), 0.03)))


def snd_splat():
    """A bee is squashed: a wet splat with a bubble."""
    n = n_of(0.26)
    wet = lowpass(noise(n, 61), sweep(5000, 300, n)) * decay(n, 0.06)
    blob = sine(sweep(500, 120, n), n) * decay(n, 0.05)
    return 1.5 * wet + blob


def snd_bzz():
    """A bee flies in: a buzz that swells and wobbles."""
    d = 0.75
    n = n_of(d)
    t = seconds(d)
    f = 190 * (1 + 0.05 * np.sin(2 * math.pi * 3 * t))
    buzz = saw(f, n, 25) * (0.75 + 0.25 * np.sin(2 * math.pi * 28 * t))
    buzz = bandpass(buzz, 900, q=1.2) + 0.4 * buzz
    return buzz * adsr(n, 0.02, 0.1, 0.9, 0.2) * np.minimum(1, 0.55 + t / d)


# ---- jingles and ambience -------------------------------------------------------------------


def note(freq, d, vol=1.0, shape="square"):
    n = n_of(d)
    osc = square(freq, n, soft=2.0) if shape == "square" else sine(freq, n) + 0.3 * sine(2 * freq, n)
    return vol * osc * adsr(n, 0.004, 0.06, 0.6, 0.04)


def snd_rec():
    """A new record stands: a bright fanfare up to a held chord."""
    seq = [(0.0, 523.3), (0.1, 659.3), (0.2, 784.0), (0.3, 1046.5)]
    parts = [(t, note(f, 0.12, 0.6)) for t, f in seq]
    for f in (523.3, 659.3, 784.0, 1046.5):
        n = n_of(0.7)
        parts.append((0.42, 0.35 * (square(f, n, 2.0) + 0.5 * sine(f * 2, n)) * adsr(n, 0.005, 0.1, 0.7, 0.3)))
    parts.append((0.42, 0.4 * bandpass(noise(n_of(0.3), 71), 7000, q=1) * decay(n_of(0.3), 0.08)))
    out = mix(*parts)
    out = mix(out, (0.12, 0.25 * out))
    return out * adsr(len(out), 0.001, 0.01, 1.0, 0.15)


def snd_sad():
    """No record this time: the sad trombone, wah wah wah waaah."""
    parts = []
    for i, (f, d) in enumerate([(392.0, 0.32), (370.0, 0.32), (349.2, 0.32), (329.6, 0.9)]):
        n = n_of(d)
        t = seconds(d)
        wob = 1 + (0.018 * np.sin(2 * math.pi * 6 * t) * np.minimum(1, t / 0.3) if d > 0.5 else 0)
        bend = 1 - 0.03 * np.exp(-t / 0.04)
        brass = saw(f * bend * wob, n, 14)
        brass = lowpass(brass, 400 + 1800 * adsr(n, 0.04, 0.15, 0.5, 0.1))
        parts.append((i * 0.34, brass * adsr(n, 0.02, 0.08, 0.8, 0.12 if d < 0.5 else 0.35)))
    return mix(*parts)


def snd_wind():
    """The run begins: a rising, then falling whoosh of wind."""
    d = 1.5
    n = n_of(d)
    t = seconds(d)
    centre = 500 + 1400 * np.sin(math.pi * t / d) ** 2
    w = bandpass(noise(n, 81), centre, q=3) + 0.5 * bandpass(noise(n, 82), centre * 1.6, q=4)
    # Starts already blowing (a gust), swells, then dies away.
    env = 0.4 + 0.6 * np.sin(math.pi * np.minimum(1, t / (d * 0.6))) ** 1.2
    env[t > d * 0.3] = np.maximum(0, (0.4 + 0.6 * np.sin(math.pi * 0.5)) * (1 - (t[t > d * 0.3] - d * 0.3) / (d * 0.7)) ** 1.5)
    return w * env


def snd_pop():
    """A message appears: a quick bubbly pop."""
    n = n_of(0.07)
    return sine(sweep(1100, 420, n), n) * decay(n, 0.018) + 0.3 * np.pad(click(91, 0.01, 4000), (0, n - n_of(0.01)))


def snd_type():
    """One typed letter: a tiny dry tick."""
    n = n_of(0.03)
    return highpass(noise(n, 92), 2500) * decay(n, 0.004) + 0.4 * sine(1800, n) * decay(n, 0.006)


# ---- voices ---------------------------------------------------------------------------------

# text (espeak-ng phonemes), espeak voice, espeak pitch and speed, sox effects.
VOICES = {
    "ohh": ("[['oU::]]", "en-us+f4", 70, 120, ["pitch", "450", "bend", "0.15,-400,0.45"]),
    "aww": ("[['O::]]", "en-us+f4", 75, 110, ["pitch", "500", "bend", "0.1,-300,0.4"]),
    "wahoo": ("[[w'a:hu::]]", "en-us+f4", 85, 175, ["pitch", "550", "bend", "0.25,500,0.2"]),
    "woo": ("[[w'u::]]", "en-us+f4", 85, 160, ["pitch", "600", "bend", "0.05,600,0.25"]),
    "bleh": ("[[bl'E:h]]", "en-us+m3", 30, 140, ["pitch", "-200", "tremolo", "22", "60", "overdrive", "6"]),
    "wha": ("[[w'A::]]", "en-us+f4", 70, 130, ["pitch", "400", "bend", "0.05,500,0.3"]),
    "grr": ("[[g3::::]]", "en-us+m3", 20, 110, ["pitch", "-300", "tremolo", "30", "80", "overdrive", "10"]),
}


def voice(name):
    text, v, pitch, speed, effects = VOICES[name]
    speech = subprocess.run(["espeak-ng", "-v", v, "-p", str(pitch), "-s", str(speed), "-a", "100",
                             "--stdout", text], check=True, capture_output=True).stdout
    shaped = subprocess.run(["sox", "-D", "-R", "-t", "wav", "-", "-t", "raw", "-e", "floating-point",
                             "-b", "32", "-r", str(RATE), "-c", "1", "-", "gain", "-8"] + effects,
                            input=speech, check=True, capture_output=True).stdout
    x = np.frombuffer(shaped, "<f4").astype(np.float64)
    # Brighten a little: cartoon voices sit forward.
    return x + 0.3 * highpass(x, 2500)


SOUNDS = {
    "pop": snd_pop, "bull": snd_bull, "hit": snd_hit, "hitt": snd_hitt, "ac": snd_ac,
    "ace": snd_ace, "uke": snd_uke, "metal": snd_metal, "rec": snd_rec, "sad": snd_sad,
    "wind": snd_wind, "type": snd_type, "harm": snd_harm, "aww": None, "upp": snd_upp,
    "caw": snd_caw, "cawd": snd_cawd, "shoo": snd_shoo, "shot": snd_shot, "qui": snd_qui,
    "ting": snd_ting, "bleh": None, "splat": snd_splat, "bzz": snd_bzz, "grr": None,
    "wha": None, "wahoo": None, "woo": None, "ohh": None,
}


def finish(x):
    """Cuts leading and trailing silence and fades the end so nothing clicks."""
    x = np.asarray(x, float)
    level = np.max(np.abs(x))
    loud = np.nonzero(np.abs(x) > level * 0.03)[0]
    x = x[loud[0]: loud[-1] + 1]
    fade = min(len(x) // 4, n_of(0.012))
    x[len(x) - fade:] *= np.linspace(1.0, 0.0, fade)
    return x


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS.items():
        x = finish(voice(name) if make is None else make())
        peak = EFFECT_GAIN * PEAKS.get(name, DEFAULT_PEAK)
        write_wav(os.path.join(out_dir, name + ".wav"), to_int16(x, peak))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "game", "hearm"))
