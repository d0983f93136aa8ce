#!/usr/bin/env python3
"""Every factory preset, applied step by step to the real DLL in the harness under Wine, renders a
music signal into output that is finite, not silent, below a sane peak and audibly processed."""
import argparse, configparser, math, os, struct, subprocess, sys

KEYS = ["DelayL", "FactorL", "FeedbkL", "XfeedL", "MixL", "DelayR", "FactorR", "FeedbkR", "XfeedR",
        "MixR", "DiffTime", "DiffAmnt", "LowFreq", "LowQ", "HighFreq", "HighQ", "Output", "UseTempo",
        "Tempo", "Link", "MuteInpt"]
SANE_PEAK = 4.0  # +12 dB: loud echoes are fine, a runaway loop is not

ap = argparse.ArgumentParser()
for opt in ("--wine", "--host", "--dll", "--presets", "--work"):
    ap.add_argument(opt, required=True)
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)


def run(*args):
    return subprocess.run([a.wine, a.host, *args], capture_output=True, text=True, timeout=300)


def samples(path):
    b = open(path, "rb").read()
    at = 12
    while b[at:at + 4] != b"data":
        at += 8 + struct.unpack("<I", b[at + 4:at + 8])[0]
    n = struct.unpack("<I", b[at + 4:at + 8])[0]
    return struct.unpack("<%df" % (n // 4), b[at + 8:at + 8 + n])


ini = configparser.ConfigParser(interpolation=None, strict=False)
ini.optionxform = str
ini.read(a.presets, encoding="latin-1")
presets = [ini[s] for s in ini.sections() if s.startswith("Preset")]
source = os.path.join(a.work, "music.wav")
if run("gen", source, "--kind", "music", "--seconds", "2", "--rate", "44100").returncode != 0:
    sys.exit("cannot generate the test signal")
dry = samples(source)

failures = []
for p in presets:
    steps = [int(x) for x in p["Data"].replace(" ", "").split(",")]
    out = os.path.join(a.work, "out.wav")
    r = run("render", a.dll, source, out, "--tail", "3", "--quiet",
            *["%s=step:%d" % (k, s) for k, s in zip(KEYS, steps)])
    label = "%s / %s" % (p["Bank"] or "(no bank)", p["Name"])
    if r.returncode != 0:
        failures.append(label)
        print("FAIL %s: render failed: %s" % (label, r.stderr.strip()))
        continue
    y = samples(out)
    finite = all(math.isfinite(v) for v in y)
    peak = max(abs(v) for v in y) if finite else float("inf")
    rms = math.sqrt(sum(v * v for v in y) / len(y)) if finite else 0.0
    # Right after the input ends only the echoes sound: that window is not silent.
    tail = y[len(dry):len(dry) + 2 * 11025]  # interleaved: 0.25 s of both channels
    tail_rms = math.sqrt(sum(v * v for v in tail) / max(1, len(tail))) if finite else 0.0
    ok = finite and peak < SANE_PEAK and rms > 1e-3 and tail_rms > 1e-5
    print("%s %-45s peak %6.3f  rms %.4f  tail rms %.5f" % ("ok  " if ok else "FAIL", label, peak, rms, tail_rms))
    if not ok:
        failures.append(label)

print("factory presets: %d rendered, %d failed" % (len(presets), len(failures)))
sys.exit(1 if failures or len(presets) < 20 else 0)
