#!/usr/bin/env python3
"""Writes Hewn's sounds under assets/sounds/: one WAV for each moment, two music loops, and the
README with their measured length and loudness.

Everything is synthesised here from a fixed seed with the standard library only, so the files
come out the same byte for byte on every run:
    python3 scripts/gen_sounds.py            # writes assets/sounds/
    python3 scripts/gen_sounds.py --out DIR  # writes DIR instead (the CI check compares the two)
    python3 scripts/gen_sounds.py --measure DIR  # prints the table for the WAVs in DIR
"""
import math
import os
import random
import struct
import sys
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
RATE = 22050
SEED = 18
TAU = 2 * math.pi

# Every file is scaled to one RMS level, effects and music a few dB apart, and never peaks
# above the cap: the set plays at one loudness and the mixer has headroom for many at once.
EFFECT_RMS_DB = -17.0
MUSIC_RMS_DB = -20.0
PEAK_CAP_DB = -1.0


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(dst, src, at=0.0, gain=1.0, wrap=False):
    """Mixes src into dst from `at` seconds; with wrap, what runs past the end comes in at the
    start (a loop's tails)."""
    start = int(round(at * RATE))
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def envelope(n, attack, decay):
    """Fast rise, exponential fall; ends at zero so no sound stops on a click."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        e = i / a if i < a else math.exp(-(i - a) / (decay * RATE))
        out.append(e)
    tail = min(n, int(0.004 * RATE))
    for k in range(tail):
        out[n - 1 - k] *= k / tail
    return out


def tone(freq, seconds, attack=0.004, decay=0.1, harmonics=((1, 1.0),), sweep=0.0, vibrato=0.0):
    """A decaying note; sweep moves the pitch by that many octaves over the note."""
    n = int(seconds * RATE)
    env = envelope(n, attack, decay)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (2.0 ** (sweep * i / n)) * (1 + vibrato * math.sin(TAU * 5.5 * t))
        phase += TAU * f / RATE
        v = sum(a * math.sin(phase * h) for h, a in harmonics)
        out.append(v * env[i])
    return out


def noise(rng, seconds, attack=0.002, decay=0.05, smooth=0.0, highpass=False):
    """Decaying noise; smooth (0..1) dulls it (a one-pole low-pass), highpass keeps the hiss."""
    n = int(seconds * RATE)
    env = envelope(n, attack, decay)
    out, low = [], 0.0
    for i in range(n):
        x = rng.uniform(-1, 1)
        low = low + (1 - smooth) * (x - low)
        out.append(((x - low) if highpass else low) * env[i])
    return out


def normalise(samples, rms_db):
    rms = math.sqrt(sum(v * v for v in samples) / len(samples))
    gain = 10 ** (rms_db / 20) / rms
    peak = max(abs(v) for v in samples) * gain
    cap = 10 ** (PEAK_CAP_DB / 20)
    if peak > cap:
        gain *= cap / peak
    return [v * gain for v in samples]


def lowpass(samples, smooth):
    """One more one-pole low-pass (smooth 0..1): a rumble, not a hiss."""
    out, low = [], 0.0
    for v in samples:
        low = low + (1 - smooth) * (v - low)
        out.append(low)
    return out


def fade_out(samples, seconds):
    """A raised-cosine fade over the last `seconds`: a sting dies away rather than stopping."""
    n = len(samples)
    m = min(n, int(seconds * RATE))
    for k in range(m):
        samples[n - m + k] *= 0.5 * (1 + math.cos(math.pi * (k + 1) / m))
    return samples


# ---------------------------------------------------------------- the moments

def chop(rng):
    # A wooden thunk: a low knock falling in pitch over a dull crack.
    s = silence(0.22)
    add(s, tone(190, 0.2, 0.002, 0.05, ((1, 1.0), (2.7, 0.35)), sweep=-0.6))
    add(s, noise(rng, 0.12, 0.001, 0.025, smooth=0.6), gain=0.9)
    return s


def resonance(freq, seconds, decay, rng, strike=0.002):
    """A struck piece of wood: a short noise burst ringing a bank of wooden modes (inharmonic
    partials, the higher ones dying first)."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for ratio, amp in ((1.0, 1.0), (2.32, 0.55), (4.25, 0.3), (6.8, 0.15)):
        f = freq * ratio * rng.uniform(0.97, 1.03)
        d = decay / ratio ** 0.7
        phase = rng.uniform(0, TAU)
        for i in range(n):
            out[i] += amp * math.sin(phase + TAU * f * i / RATE) * math.exp(-i / (d * RATE))
    burst = int(strike * RATE)
    for i in range(min(n, burst)):
        out[i] += rng.uniform(-1, 1) * (1 - i / burst)
    tail = min(n, int(0.004 * RATE))
    for k in range(tail):
        out[n - 1 - k] *= k / tail
    return out


def fell(rng):
    # A creak as the trunk gives, the woody crack of it splitting, then the deep thud of the fall.
    own = random.Random(SEED * 101)  # the crack's own draws: the later sounds keep theirs
    s = silence(1.1)
    add(s, tone(140, 0.4, 0.05, 0.25, ((1, 1.0), (3, 0.3), (5, 0.15)), sweep=-0.8, vibrato=0.03), gain=0.3)
    for k, (at, f, g) in enumerate(((0.26, 880, 1.0), (0.29, 1240, 0.7), (0.33, 760, 0.85), (0.4, 1050, 0.5))):
        add(s, resonance(f, 0.18, 0.045, own), at=at, gain=g)
    # The thud: a low knock falling in pitch, under a dull, heavily muffled rumble of the crown.
    add(s, tone(68, 0.5, 0.004, 0.14, ((1, 1.0), (2, 0.45), (3, 0.12)), sweep=-0.6), at=0.52, gain=1.3)
    add(s, lowpass(noise(rng, 0.6, 0.004, 0.09, smooth=0.97), 0.9), at=0.52, gain=5.0)
    add(s, resonance(190, 0.3, 0.08, own, strike=0.004), at=0.52, gain=0.5)
    return fade_out(s, 0.12)


def pickup(rng):
    # A soft pop that rises: the log hops onto the stack.
    s = silence(0.14)
    add(s, tone(420, 0.13, 0.003, 0.045, ((1, 1.0), (2, 0.25)), sweep=1.0))
    return s


def deliver(rng):
    # A bright wooden tock, like a marimba bar; played higher for a bigger stack.
    s = silence(0.3)
    add(s, tone(660, 0.28, 0.002, 0.08, ((1, 1.0), (4, 0.35), (10, 0.08))))
    return s


def reveal(rng):
    # A sparkling burst: a soft swish and a spray of high blips.
    s = silence(0.4)
    add(s, noise(rng, 0.3, 0.02, 0.08, smooth=0.2, highpass=True), gain=0.35)
    for k in range(6):
        f = rng.choice([1319, 1568, 1760, 2093, 2349])
        add(s, tone(f, 0.12, 0.002, 0.035), at=0.02 + k * 0.035 + rng.uniform(0, 0.01), gain=0.55)
    return s


def knockdown(rng):
    # A body hit and a falling boing.
    s = silence(0.5)
    add(s, noise(rng, 0.12, 0.001, 0.03, smooth=0.75), gain=1.0)
    add(s, tone(90, 0.2, 0.002, 0.07, ((1, 1.0), (2, 0.3))), gain=0.9)
    add(s, tone(520, 0.42, 0.01, 0.18, ((1, 1.0), (2, 0.2)), sweep=-1.6, vibrato=0.02), at=0.05, gain=0.6)
    return s


def coin(rng):
    # Two bright notes, the second held: the classic coin.
    s = silence(0.32)
    bright = ((1, 1.0), (3, 0.2), (5, 0.08))
    add(s, tone(1319, 0.07, 0.002, 0.04, bright), gain=0.8)
    add(s, tone(1760, 0.25, 0.002, 0.1, bright), at=0.06)
    return s


def upgrade(rng):
    # A rising arpeggio to the octave.
    s = silence(0.6)
    for k, f in enumerate([523.25, 659.25, 783.99, 1046.5]):
        add(s, tone(f, 0.3, 0.004, 0.1, ((1, 1.0), (2, 0.3), (3, 0.1))), at=k * 0.07)
    return s


def button(rng):
    # A short soft click.
    s = silence(0.07)
    add(s, tone(1100, 0.05, 0.001, 0.012, ((1, 1.0), (2, 0.3))))
    add(s, noise(rng, 0.02, 0.0005, 0.004, smooth=0.4), gain=0.4)
    return s


def start(rng):
    # A whoosh up into a chime: off we go.
    s = silence(0.55)
    add(s, noise(rng, 0.25, 0.15, 0.05, smooth=0.5), gain=0.5)
    add(s, tone(300, 0.25, 0.12, 0.06, sweep=1.5), gain=0.4)
    add(s, tone(880, 0.3, 0.003, 0.11, ((1, 1.0), (2, 0.4), (3, 0.15))), at=0.2)
    add(s, tone(1318.5, 0.3, 0.003, 0.11, ((1, 1.0), (2, 0.3))), at=0.2, gain=0.6)
    return s


def tick(rng):
    # A clock tick, high and dry.
    s = silence(0.09)
    add(s, tone(2200, 0.05, 0.0005, 0.01, ((1, 1.0), (1.5, 0.4))))
    add(s, tone(900, 0.08, 0.001, 0.02), gain=0.5)
    return s


def win(rng):
    # A major fanfare ending on a held chord.
    s = silence(1.5)
    brass = ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15))
    for k, f in enumerate([523.25, 659.25, 783.99]):
        add(s, tone(f, 0.22, 0.006, 0.08, brass), at=k * 0.12, gain=0.8)
    for f in [523.25, 659.25, 783.99, 1046.5]:
        add(s, tone(f, 1.1, 0.01, 0.45, brass, vibrato=0.004), at=0.38, gain=0.5)
    return fade_out(s, 0.3)


def lose(rng):
    # Three falling notes, the last one wobbling down: so close.
    s = silence(1.9)
    soft = ((1, 1.0), (2, 0.35), (3, 0.12))
    for k, f in enumerate([392.0, 369.99, 349.23]):
        add(s, tone(f, 0.3, 0.01, 0.12, soft), at=k * 0.28)
    add(s, tone(329.63, 1.05, 0.01, 0.3, soft, sweep=-0.25, vibrato=0.02), at=0.84)
    return fade_out(s, 0.35)


# ---------------------------------------------------------------- music loops

def loop(rng, bpm, bars, chords, bass_oct, lead, drums):
    """Bars of four beats over a chord per bar; every note's tail wraps round to the start, so
    the loop joins without a seam."""
    beat = 60.0 / bpm
    s = silence(bars * 4 * beat)
    for bar in range(bars):
        root, third, fifth = chords[bar % len(chords)]
        t0 = bar * 4 * beat
        for b in range(4):  # bass on every beat
            add(s, tone(root * bass_oct, beat * 0.9, 0.01, beat * 0.35, ((1, 1.0), (2, 0.3))),
                at=t0 + b * beat, gain=0.55, wrap=True)
        for k in range(8):  # the arpeggio, in eighths
            f = [root, third, fifth, third * 2][(k + bar) % 4] * lead
            add(s, tone(f, beat * 0.7, 0.005, beat * 0.22, ((1, 1.0), (2, 0.2), (3, 0.08))),
                at=t0 + k * beat / 2, gain=0.3, wrap=True)
        if drums:
            for b in range(4):
                add(s, tone(60, 0.2, 0.001, 0.06, sweep=-0.8), at=t0 + b * beat, gain=0.7, wrap=True)
                add(s, noise(rng, 0.05, 0.001, 0.012, highpass=True), at=t0 + (b + 0.5) * beat,
                    gain=0.25, wrap=True)
        else:  # a held pad instead
            for f in (root, third, fifth):
                add(s, tone(f, 4 * beat, 0.8, 4 * beat, ((1, 1.0), (2, 0.15))), at=t0, gain=0.12, wrap=True)
    return s


C, D, E, F, G, A, B = 261.63, 293.66, 329.63, 349.23, 392.0, 440.0, 493.88


def music_match(rng):
    # Bright and busy: 124 beats a minute, C G A-minor F.
    return loop(rng, 124, 4, [(C, E, G), (G / 2 * 2, B, D * 2), (A, C * 2, E * 2), (F, A, C * 2)],
                0.25, 2.0, True)


def music_calm(rng):
    # Slow and open before the start tap: 78 beats a minute, F C D-minor C.
    return loop(rng, 78, 4, [(F, A, C * 2), (C, E, G), (D, F, A), (C, E, G)], 0.25, 1.0, False)


# Name, what it stands for, maker, loudness group.
SOUNDS = [
    ("chop", "each strike of the axe on a tree", chop, EFFECT_RMS_DB),
    ("fell", "a tree falls", fell, EFFECT_RMS_DB),
    ("pickup", "a log is picked up", pickup, EFFECT_RMS_DB),
    ("deliver", "logs leave the stack for the house (pitch rises with the stack)", deliver, EFFECT_RMS_DB),
    ("reveal", "tiles of the house pop in", reveal, EFFECT_RMS_DB),
    ("knockdown", "a character is knocked down", knockdown, EFFECT_RMS_DB),
    ("coin", "a coin lands in the balance", coin, EFFECT_RMS_DB),
    ("upgrade", "an upgrade is bought", upgrade, EFFECT_RMS_DB),
    ("button", "a button or switch is pressed", button, EFFECT_RMS_DB),
    ("start", "the start tap", start, EFFECT_RMS_DB),
    ("tick", "each of the clock's last ten seconds", tick, EFFECT_RMS_DB),
    ("win", "the match is won", win, EFFECT_RMS_DB),
    ("lose", "the match is lost", lose, EFFECT_RMS_DB),
    ("music_calm", "music loop before the start tap", music_calm, MUSIC_RMS_DB),
    ("music_match", "music loop under the match", music_match, MUSIC_RMS_DB),
]


def to_pcm(samples):
    return b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)


def write_wav(path, samples):
    with open(path, "wb") as f:
        w = wave.open(f, "wb")
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(to_pcm(samples))
        w.close()


def measure(path):
    """Length in seconds, RMS and peak in dBFS, read back from the file."""
    with wave.open(path, "rb") as w:
        n, rate = w.getnframes(), w.getframerate()
        data = struct.unpack("<%dh" % n, w.readframes(n))
    vals = [v / 32767 for v in data]
    rms = math.sqrt(sum(v * v for v in vals) / n)
    peak = max(abs(v) for v in vals)
    return n / rate, 20 * math.log10(rms), 20 * math.log10(peak)


def table(folder):
    rows = ["| file | what it stands for | length (s) | RMS (dBFS) | peak (dBFS) |",
            "|---|---|---|---|---|"]
    for name, what, _, _ in SOUNDS:
        length, rms, peak = measure(os.path.join(folder, name + ".wav"))
        rows.append("| `%s.wav` | %s | %.2f | %.1f | %.1f |" % (name, what, length, rms, peak))
    return "\n".join(rows)


README = """# Sounds

Every file here is made by `scripts/gen_sounds.py`: synthesised from tones and noise with a
fixed seed, using the Python standard library only, so a run writes the same bytes again. Do not
edit the files; change the script and run `python3 scripts/gen_sounds.py`.

Licence: ours, like the rest of the game's content; no recording or third-party sample is used.

Format: WAV, 16-bit PCM, mono, %d Hz. The effects are scaled to %.0f dBFS RMS and the music loops
to %.0f dBFS RMS, none peaking above %.0f dBFS (short clicks reach the peak cap first and sit a
little lower), so the set plays at one loudness and the mixer keeps headroom for many voices.
The game plays each effect by its name (`deliver` with a pitch that rises with the stack); the
music loops repeat without a seam.

Measured from the files by `python3 scripts/gen_sounds.py --measure assets/sounds`:

%s
"""


def generate(out):
    os.makedirs(out, exist_ok=True)
    rng = random.Random(SEED)
    for name, _, make, level in SOUNDS:
        write_wav(os.path.join(out, name + ".wav"), normalise(make(rng), level))
    with open(os.path.join(out, "README.md"), "w", newline="\n") as f:
        f.write(README % (RATE, EFFECT_RMS_DB, MUSIC_RMS_DB, PEAK_CAP_DB, table(out)))


def main():
    if len(sys.argv) == 1:
        generate(ROOT)
    elif len(sys.argv) == 3 and sys.argv[1] == "--out":
        generate(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "--measure":
        print(table(sys.argv[2]))
    else:
        sys.exit("usage: gen_sounds.py [--out DIR | --measure DIR]")


if __name__ == "__main__":
    main()
