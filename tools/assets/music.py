"""Composes and renders the game's theme: game/hearm/theme.ogg.

An original, bouncy tune in C major at exactly 120 beats per minute (a beat is 0.5 s, a bar
2 s): 48 bars of 4/4 and a 50 ms tail, 96.05 s in all, with the first beat at 0.000 s. Simple
synth voices: drums, a plucky bass, off-beat chord stabs, a square lead with an echo and a soft
counter line. Everything that rings past the end is folded back onto the start, so the track
loops without a seam when the game restarts it.
"""

import math
import os
import subprocess
import sys
import tempfile

import numpy as np

from audio import (MUSIC_PEAK, RATE, adsr, decay, highpass, noise, saw, sine, square, sweep,
                   to_int16, write_wav)

BEAT = RATE // 2  # 120 BPM: 22050 samples per beat
EIGHTH = BEAT // 2
BAR = BEAT * 4
BARS = 48
LENGTH = BARS * BAR + int(0.05 * RATE)  # 96.05 s

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C5', 'F#4' -> MIDI note number (C4 = 60)."""
    pitch = NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch, rest = pitch + 1, rest[1:]
    elif rest.startswith("b"):
        pitch, rest = pitch - 1, rest[1:]
    return 12 * (int(rest) + 1) + pitch


def freq(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def phrase(text):
    """'E5:1 r:1 G5:2' -> [(midi or None, length in eighths)], one bar per '|'."""
    bars = []
    for bar in text.split("|"):
        notes = []
        for tok in bar.split():
            name, length = tok.split(":")
            notes.append((None if name == "r" else midi(name), int(length)))
        assert sum(n for _, n in notes) == 8, bar
        bars.append(notes)
    return bars


# ---- the score ------------------------------------------------------------------------------

CHORDS = {  # triads as MIDI notes around middle C, and the bass root
    "C": ([60, 64, 67], 36), "G": ([59, 62, 67], 43), "Am": ([60, 64, 69], 45),
    "F": ([60, 65, 69], 41), "Em": ([59, 64, 67], 40), "Dm": ([62, 65, 69], 38),
    "D": ([62, 66, 69], 38), "G7": ([59, 65, 67], 43),
}

INTRO = [["C"], ["G"], ["F"], ["G"]]
A_CHORDS = [["C"], ["G"], ["Am"], ["F"], ["C"], ["G"], ["F", "G"], ["C"]]
B_CHORDS = [["F"], ["G"], ["Em"], ["Am"], ["Dm"], ["G"], ["C"], ["G"]]
C_CHORDS = [["Am"], ["F"], ["C"], ["G"], ["Am"], ["F"], ["D"], ["G7"]]

A_TUNE = phrase("E5:1 G5:1 C6:2 G5:1 E5:1 G5:2 | D5:1 G5:1 B5:2 A5:1 G5:1 D5:2 |"
                "C5:1 E5:1 A5:2 G5:1 E5:1 C5:1 E5:1 | F5:3 E5:1 D5:2 C5:2 |"
                "E5:1 G5:1 C6:2 D6:1 C6:1 G5:2 | B5:2 A5:1 G5:1 D5:2 G5:2 |"
                "A5:2 F5:1 A5:1 G5:2 B5:2 | C6:4 r:2 G5:1 B5:1")
B_TUNE = phrase("A5:2 A5:1 G5:1 A5:2 C6:2 | B5:2 B5:1 A5:1 G5:2 D5:2 |"
                "E5:1 G5:1 B5:2 A5:1 G5:1 E5:2 | A5:3 G5:1 E5:2 C5:2 |"
                "D5:1 F5:1 A5:2 C6:1 A5:1 F5:2 | G5:1 B5:1 D6:2 C6:1 B5:1 G5:2 |"
                "E5:1 G5:1 C6:2 E6:2 D6:1 C6:1 | D6:4 B5:2 G5:2")
C_TUNE = phrase("A5:1 C6:1 E6:1 C6:1 A5:1 E5:1 A5:2 | F5:1 A5:1 C6:1 A5:1 F5:1 C5:1 F5:2 |"
                "G5:1 C6:1 E6:1 C6:1 G5:1 E5:1 G5:2 | G5:1 B5:1 D6:1 B5:1 G5:1 D5:1 G5:2 |"
                "E6:2 D6:1 C6:1 B5:2 A5:2 | C6:2 A5:1 F5:1 A5:2 C6:2 |"
                "D6:2 C6:1 A5:1 F#5:2 A5:2 | G5:2 A5:1 B5:1 D6:4")
OUTRO_TUNE = phrase("E5:1 G5:1 C6:2 r:4 | D5:1 G5:1 B5:2 r:4 | r:8 | r:8")
REST = phrase("r:8")


def section(name, chords, tune, lead=True, counter=False, octave_up=False, fill=True, crash=True):
    return dict(name=name, chords=chords, tune=tune, lead=lead, counter=counter,
                octave_up=octave_up, fill=fill, crash=crash)


SONG = [
    section("intro", INTRO, REST * 4, lead=False),
    section("a", A_CHORDS, A_TUNE),
    section("b", B_CHORDS, B_TUNE),
    section("a2", A_CHORDS, A_TUNE, counter=True),
    section("bridge", C_CHORDS, C_TUNE, counter=True),
    section("a3", A_CHORDS, A_TUNE, counter=True, octave_up=True),
    section("outro", INTRO, OUTRO_TUNE),
]

# ---- instruments ----------------------------------------------------------------------------


def kick():
    n = int(0.3 * RATE)
    body = sine(sweep(150, 48, n), n) * decay(n, 0.09, attack=0.0005)
    click = highpass(noise(n, 1), 3000) * decay(n, 0.003)
    return body + 0.3 * click


def snare():
    n = int(0.22 * RATE)
    rattle = highpass(noise(n, 2), 1200) * decay(n, 0.05, attack=0.0005)
    tone = sine(sweep(240, 180, n), n) * decay(n, 0.04)
    return 0.8 * rattle + 0.6 * tone


def hat(open_=False, seed=3):
    n = int((0.25 if open_ else 0.05) * RATE)
    x = noise(n, seed)
    x = np.diff(np.diff(x, prepend=0.0), prepend=0.0) * 0.5  # steep high-pass
    return x * decay(n, 0.09 if open_ else 0.012, attack=0.0003)


def crash():
    n = int(1.6 * RATE)
    x = noise(n, 4)
    x = np.diff(x, prepend=0.0)
    return 0.5 * x * decay(n, 0.45, attack=0.0005)


def bass_note(m, n):
    f = freq(m)
    x = 0.6 * square(f, n, soft=2.0) + 0.5 * saw(f, n, 8) + 0.5 * sine(f, n)
    return x * adsr(n, 0.003, 0.12, 0.55, 0.03)


def stab(notes, n):
    x = sum(saw(freq(m), n, 10) * 0.5 + 0.5 * square(freq(m) * 1.003, n, soft=1.5) for m in notes)
    return x * decay(n, 0.07, attack=0.002) / len(notes)


def lead_note(m, n):
    f = freq(m)
    t = np.arange(n) / RATE
    vib = 1 + 0.005 * np.sin(2 * math.pi * 5.5 * t) * np.minimum(1, t / 0.25)
    x = 0.7 * square(f * vib, n, soft=3.0) + 0.3 * saw(f * vib * 1.004, n, 10)
    return x * adsr(n, 0.004, 0.08, 0.7, 0.04)


def bell_note(m, n):
    f = freq(m)
    x = sine(f, n) + 0.3 * sine(f * 2.01, n) + 0.15 * sine(f * 3.0, n)
    return x * decay(n, 0.35, attack=0.002)


def flute_note(m, n):
    f = freq(m)
    t = np.arange(n) / RATE
    x = sine(f * (1 + 0.004 * np.sin(2 * math.pi * 5 * t)), n) + 0.2 * sine(2 * f, n)
    return x * adsr(n, 0.06, 0.1, 0.8, 0.12)


# ---- rendering ------------------------------------------------------------------------------


class Track:
    """A stereo bus with room for tails past the end; add() mixes a mono signal panned."""

    def __init__(self):
        self.buf = np.zeros((LENGTH + 6 * RATE, 2))

    def add(self, at, x, vol=1.0, pan=0.0):
        left, right = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        self.buf[at: at + len(x), 0] += x * vol * left * math.sqrt(2)
        self.buf[at: at + len(x), 1] += x * vol * right * math.sqrt(2)


def echo(buf, delay, feedback, repeats, crossfeed=True):
    """A ping-pong echo over a stereo buffer."""
    out = buf.copy()
    d = int(delay)
    src = buf
    for k in range(1, repeats + 1):
        shifted = np.zeros_like(buf)
        shifted[d * k:] = src[: len(buf) - d * k] * feedback**k
        if crossfeed and k % 2:
            shifted = shifted[:, ::-1]
        out += shifted
    return out


def render():
    drums, bass, chords, lead, counter = Track(), Track(), Track(), Track(), Track()
    k, s, ho, cr = kick(), snare(), hat(True), crash()
    hats = [hat(False, seed) for seed in range(10, 18)]
    bar = 0
    for sec in SONG:
        for i, bar_chords in enumerate(sec["chords"]):
            start = bar * BAR
            last_of_section = i == len(sec["chords"]) - 1
            # Drums: kick on 1 and 3 (and a push before 3), snare on 2 and 4, eighth hats.
            if i == 0 and sec["crash"]:
                drums.add(start, cr, 0.55, 0.3)
            for beat in range(4):
                t = start + beat * BEAT
                if beat in (0, 2):
                    drums.add(t, k, 1.0)
                if beat in (1, 3) and not (last_of_section and sec["fill"] and beat == 3):
                    drums.add(t, s, 0.75, -0.05)
                for half in range(2):
                    h = ho if (beat == 3 and half == 1 and not last_of_section) else hats[(beat * 2 + half) % 8]
                    drums.add(t + half * EIGHTH, h, 0.32 if half else 0.22, 0.35)
            if sec["name"] != "intro" or bar >= 2:
                drums.add(start + 2 * BEAT - EIGHTH, k, 0.7)
            if last_of_section and sec["fill"]:
                for j in range(4):  # a snare roll into the next section
                    drums.add(start + 3 * BEAT + j * EIGHTH // 2, s, 0.45 + 0.12 * j, -0.1 + 0.07 * j)
            # Bass and chord stabs, one or two chords a bar.
            per = 8 // len(bar_chords)
            for ci, name in enumerate(bar_chords):
                tri, root = CHORDS[name]
                t0 = start + ci * per * EIGHTH
                pattern = [(0, root, 2), (3, root, 1), (4, root + 7, 2), (6, root + 12, 1), (7, root + 7, 1)]
                for step, m, length in pattern:
                    if step < per:
                        bass.add(t0 + step * EIGHTH, bass_note(m, length * EIGHTH - 200), 0.9)
                for step in range(1, per, 2):
                    chords.add(t0 + step * EIGHTH, stab(tri, int(0.2 * RATE)), 0.55, -0.35)
                if sec["counter"]:
                    for j, m in enumerate(tri[1:]):
                        counter.add(t0, flute_note(m, per * EIGHTH - 400), 0.22, -0.5 + j * 0.2)
            # Lead.
            if sec["lead"]:
                pos = start
                for m, length in sec["tune"][i]:
                    n = length * EIGHTH
                    if m is not None:
                        lead.add(pos, lead_note(m, n - 300), 0.5, 0.15)
                        if sec["octave_up"]:
                            counter.add(pos, bell_note(m + 12, n + RATE // 2), 0.22, 0.4)
                    pos += n
            bar += 1
    assert bar == BARS
    lead.buf = echo(lead.buf, 3 * EIGHTH, 0.33, 4)
    counter.buf = echo(counter.buf, 3 * EIGHTH, 0.25, 3)
    # Levels: drums and lead in front, bass under them, chords and the counter line behind.
    mixdown = drums.buf * 0.9 + bass.buf * 0.21 + chords.buf * 1.35 + lead.buf * 0.6 + counter.buf * 0.25
    # Fold everything that rings past the end back onto the start: a seamless loop.
    out = mixdown[:LENGTH].copy()
    tail = mixdown[LENGTH:]
    out[: len(tail)] += tail
    # Gentle bus compression by soft clipping.
    out = np.tanh(out / np.max(np.abs(out)) * 1.6) / math.tanh(1.6)
    return out


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    pcm = to_int16(render(), MUSIC_PEAK)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "theme.wav")
        write_wav(wav, pcm)
        subprocess.run(["oggenc", "--quiet", "-q", "4", "-s", "20261218", "-o", os.path.join(out_dir, "theme.ogg"), wav],
                       check=True)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "game", "hearm"))
