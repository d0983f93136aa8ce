#!/usr/bin/env python3
"""Our lilv host against the native renderer: the bundle's ports, its presets as state, the
editor's state through lilv's save and restore, and a
table of cases rendered at several run lengths, in place and with buffers that move between
runs, each required to give the renderer's samples exactly."""
import argparse, math, os, struct, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine"))
import float_wav

ap = argparse.ArgumentParser()
ap.add_argument("--host"); ap.add_argument("--render"); ap.add_argument("--presets"); ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
failures = 0


def path(name): return os.path.join(a.work, name)


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), r.stdout, r.stderr)
        sys.exit(1)
    return r.stdout


def samples(name): return float_wav.words(path(name))


def write_float_wav(name, rate, frames):
    data = b"".join(struct.pack("<ff", l, r) for l, r in frames)
    fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    open(path(name), "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)


def as_float(word): return struct.unpack("<f", struct.pack("<I", word))[0]


def first_difference(x, y):
    """Where two renders' samples first differ, bit for bit; empty when they agree."""
    if len(x) != len(y):
        return f"lengths {len(x)} and {len(y)}"
    for k, (p, q) in enumerate(zip(x, y)):
        if p != q:
            return f"frame {k // 2} {'right' if k % 2 else 'left'}: {as_float(p)!r} vs {as_float(q)!r}"
    return ""


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok


print(run([a.host, "ports"]).strip())
print(run([a.host, "presets", a.presets]).strip())
print(run([a.host, "state"]).strip())

# The factory presets by number, as steps.
presets = {}
section = None
for line in open(a.presets, encoding="latin-1"):
    line = line.strip()
    if line.startswith("[Preset"):
        section = int(line[7:-1])
    elif line.startswith("Data=") and section:
        presets[section] = [int(v) for v in line[5:].replace(" ", "").split(",")]
KEYS = ["DelayL", "FactorL", "FeedbkL", "XfeedL", "MixL", "DelayR", "FactorR", "FeedbkR", "XfeedR", "MixR",
        "DiffTime", "DiffAmnt", "LowFreq", "LowQ", "HighFreq", "HighQ", "Output", "UseTempo", "Tempo", "Link",
        "MuteInpt"]
FACTORS = [(1, 32), (1, 24), (1, 16), (1, 12), (1, 8), (1, 6), (1, 5), (1, 4), (1, 3), (1, 2), (2, 3), (3, 4),
           (1, 1), (3, 2), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (8, 1)]


def steps(values): return [f"{k}=step:{v}" for k, v in zip(KEYS, values)]


def manual_delay(tempo, row):
    n, d = FACTORS[row]
    return min(40000, max(1, math.floor(60.0 / (tempo * 0.1) * 10000.0 * (n / d) + 0.5)))


def preset_uri(n): return f"urn:orvane:qzDelay#preset{n}"


pure = ["MixL=step:100", "MixR=step:100", "MuteInpt=step:1", "FeedbkL=step:0", "FeedbkR=step:0", "XfeedL=step:0",
        "XfeedR=step:0", "UseTempo=step:0", "DelayL=step:1234", "DelayR=step:877"]
feedback = ["FeedbkL=step:60", "FeedbkR=step:45", "XfeedL=step:30", "XfeedR=step:25", "UseTempo=step:0",
            "DelayL=step:1234", "DelayR=step:877"]
diffusion = feedback + ["DiffTime=step:60", "DiffAmnt=step:80", "LowFreq=step:60", "LowQ=step:70",
                        "HighFreq=step:230", "HighQ=step:120", "Output=step:-20", "MixL=step:55", "MixR=step:40"]
synced = [s for s in diffusion if not s.startswith("UseTempo")] + ["UseTempo=step:2", "FactorL=step:11", "FactorR=step:9"]
manual = ["UseTempo=step:1", "Tempo=step:1333", "FactorL=step:10", "FactorR=step:13"]
manual_expected = manual[:1] + [f"DelayL=step:{manual_delay(1333, 10)}", f"DelayR=step:{manual_delay(1333, 13)}"]
loud = ["FeedbkL=step:100", "XfeedL=step:100", "XfeedR=step:100", "Output=step:60", "UseTempo=step:0",
        "DelayL=step:10", "DelayR=step:3"]
# (name, lv2 host arguments, renderer arguments, delays in use in ms or None)
cases = [
    ("defaults", [], [], (500.0, 500.0)),
    ("pure delay", pure, pure, (123.4, 87.7)),
    ("feedback with cross-feed", feedback, feedback, None),
    ("diffusion with both cuts", diffusion, diffusion, None),
    ("host tempo 133.3 from time:Position", synced + ["--tempo", "133.3"], synced + ["--tempo", "133.3"],
     (round(60000 / 133.3 * 3 / 4, 1), round(60000 / 133.3 / 2, 1))),
    ("manual tempo 133.3", manual, manual_expected,
     (manual_delay(1333, 10) / 10, manual_delay(1333, 13) / 10)),
    ("preset Cloud Echoes from the bundle", ["--preset", preset_uri(21)], steps(presets[21]) + ["--no-time"], None),
    ("preset Ping-Pong Send from the bundle, host tempo 90", ["--preset", preset_uri(13), "--tempo", "90"],
     steps(presets[13]) + ["--tempo", "90"], None),
    # Bad control values: held to the nearest step, NaN to the default.
    ("loud loop, clipping", loud, loud, (1.0, 0.3)),
    ("controls out of range, NaN, infinite", diffusion + ["FeedbkL=nan", "DelayR=inf", "Output=-1e9", "LowFreq=-5",
                                                          "HighQ=-inf", "MixR=1e30"],
     diffusion + ["FeedbkL=step:40", "DelayR=step:40000", "Output=step:-361", "LowFreq=step:0", "HighQ=step:30",
                  "MixR=step:100"], None),
]
runs = [["--block", "1"], ["--block", "7"], ["--block", "64"], ["--block", "4096"], ["--block", "64", "--in-place"],
        ["--block", "7", "--moving", "--in-place"]]

def meter_difference(data, block, out):
    """The meter outputs after the last run: each side's bar and held peak (dB, floor -90,
    ceiling +36) between that run's peak and the loudest sample of the render, the held peak at
    or above the bar, and a clip lamp lit by any sample beyond full scale in the last 0.45 s.
    The ballistics themselves are checked against the editor's arithmetic in lv2_run_tests."""
    v = [as_float(w) for w in data]
    frames = len(v) // 2
    last = frames % block or block
    words = out.split("peaks:")[1].split()
    bars, lamps, held = (float(words[0]), float(words[1])), (int(words[3]), int(words[4])), (float(words[6]), float(words[7]))

    def db(peak): return -90.0 if peak <= 0 else min(36.0, max(-90.0, 20 * math.log10(peak)))
    wrong = []
    def loudest(samples): return max((abs(x) for x in samples if not math.isnan(x)), default=0.0)
    for c in (0, 1):
        side = v[c::2]
        low, high = db(loudest(side[frames - last:])), db(loudest(side))
        # Levels are tenths of a decibel, truncated towards zero.
        if not (low - 0.11 <= bars[c] <= held[c] <= high + 0.11):
            wrong.append(f"side {c}: bar {bars[c]}, held {held[c]}, not within {low:.2f} .. {high:.2f}")
        clips = [k for k, x in enumerate(side) if abs(x) > 1.0]
        run_end = min(frames, (clips[-1] // block + 1) * block) if clips else 0
        if lamps[c] != (1 if clips and frames - run_end < int(0.45 * 44100) else 0):
            wrong.append(f"side {c}: clip lamp {lamps[c]}")
    return "; ".join(wrong)


run([a.render, "gen", path("in.wav"), "--kind", "music", "--seconds", "1.5", "--rate", "44100"])
for name, lv2_args, render_args, delays in cases:
    run([a.render, "render", path("in.wav"), path("native.wav"), "--quiet"] + render_args)
    expected = samples("native.wav")
    bad = []
    for r in runs:
        out = run([a.host, "render", path("in.wav"), path("lv2.wav")] + r + lv2_args)
        diff = first_difference(expected, samples("lv2.wav"))
        if diff:
            bad.append(f"{' '.join(r)}: {diff}")
        if delays:
            got = tuple(float(v) for v in out.split("delay in use:")[1].split()[:2])
            if got != delays:
                bad.append(f"{' '.join(r)}: delays in use {got}, expected {delays}")
        meters = meter_difference(expected, int(r[1]), out)
        if meters:
            bad.append(f"{' '.join(r)}: {meters}")
    check(not bad, f"{name}: {len(runs)} run patterns identical to the renderer" + "".join("\n     " + b for b in bad))

# NaN and infinite audio: the network recovers as the Windows plug-in's does.
frames = [(math.sin(k * 0.01) * 0.5, math.cos(k * 0.013) * 0.5) for k in range(30000)]
for k in range(1000, 1010):
    frames[k] = (float("nan"), float("inf"))
write_float_wav("nan.wav", 44100, frames)
run([a.render, "render", path("nan.wav"), path("native.wav"), "--quiet"] + diffusion)
run([a.host, "render", path("nan.wav"), path("lv2.wav"), "--block", "64"] + diffusion)
x, y = samples("native.wav"), samples("lv2.wav")
tail = float_wav.samples(path("lv2.wav"))[-2000:]
check(not first_difference(x, y) and all(math.isfinite(v) for v in tail), "NaN and infinite audio: recovers, as the renderer")

# Sample rates at both ends.
for rate in (8000, 768000):
    run([a.render, "render", path("in.wav"), path("native.wav"), "--quiet", "--rate", str(rate)] + diffusion)
    run([a.host, "render", path("in.wav"), path("lv2.wav"), "--block", "256", "--rate", str(rate)] + diffusion)
    diff = first_difference(samples("native.wav"), samples("lv2.wav"))
    check(not diff, f"sample rate {rate}: identical to the renderer {diff}")
sys.exit(1 if failures else 0)
