#!/usr/bin/env python3
"""The 32-bit DLL and the 64-bit DLL under Wine and the native renderer give the
same samples, bit for bit, for the demo settings and a few hard cases; a difference is
reported at its first sample. Both DLLs run in the caller's 64-bit prefix, the 32-bit one as a
32-bit host runs on 64-bit Windows."""
import argparse, math, os, struct, subprocess, sys

import float_wav

ap = argparse.ArgumentParser()
for opt in ("--wine", "--host32", "--dll32", "--host64", "--dll64", "--native", "--work"):
    ap.add_argument(opt, required=True)
a = ap.parse_args()
missing = [p for p in (a.host32, a.dll32, a.native) if not os.path.exists(p)]
if missing:
    print("not built: " + ", ".join(missing) + " (build the 32-bit and native trees first)")
    sys.exit(77)
os.makedirs(a.work, exist_ok=True)


def path(name):
    return os.path.join(a.work, name)


def words(name):
    return float_wav.words(path(name))


def as_float(word):
    return struct.unpack("<f", struct.pack("<I", word))[0]


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), r.stdout, r.stderr)
        sys.exit(1)


run([a.native, "gen", path("music.wav"), "--kind", "music", "--seconds", "3", "--rate", "44100"])
# The same music with a burst of NaN and infinities a third of the way in.
b, start, n = float_wav.data_chunk(path("music.wav"))
burst = bytearray(b)
for k in range(4096, 4096 + 64):
    value = [math.nan, math.inf, -math.inf, math.nan][k % 4]
    struct.pack_into("<f", burst, start + 4 * (44100 * 2 + k), value)
open(path("nan-burst.wav"), "wb").write(bytes(burst))

demo = ["UseTempo=step:1", "DelayL=step:3750", "DelayR=step:2500", "FactorL=step:11", "FactorR=step:9",
        "FeedbkL=step:45", "FeedbkR=step:45", "XfeedL=step:30", "XfeedR=step:30", "MixL=step:40",
        "MixR=step:40", "HighFreq=step:250", "DiffAmnt=step:20", "--tempo", "120", "--tail", "2"]
every = ["DelayL=step:1234", "DelayR=step:877", "FeedbkL=step:60", "FeedbkR=step:45",
         "XfeedL=step:30", "XfeedR=step:25", "MixL=step:55", "MixR=step:40", "DiffTime=step:60",
         "DiffAmnt=step:80", "LowFreq=step:60", "LowQ=step:70", "HighFreq=step:230",
         "HighQ=step:120", "Output=step:-20", "UseTempo=step:0"]
cases = [
    ("demo settings", "music.wav", demo),
    ("every section on, random blocks", "music.wav", every + ["--block", "random:700", "--seed", "5"]),
    ("feedback with cross-feed, 96 kHz", "music.wav",
     ["UseTempo=step:0", "DelayL=step:310", "DelayR=step:470", "FeedbkL=step:70", "FeedbkR=step:65",
      "XfeedL=step:30", "XfeedR=step:35", "MixL=step:100", "MixR=step:100", "--rate", "96000", "--tail", "1"]),
    ("tempo from the host", "music.wav",
     every[:-1] + ["UseTempo=step:2", "FactorL=step:11", "FactorR=step:7", "--tempo", "133.3"]),
    ("a NaN burst", "nan-burst.wav", every + ["--tail", "1"]),
]
failures = 0
for name, source, args in cases:
    run([a.native, "render", path(source), path("native.wav"), "--quiet"] + args)
    run([a.wine, a.host32, "render", a.dll32, path(source), path("dll32.wav"), "--quiet"] + args)
    run([a.wine, a.host64, "render", a.dll64, path(source), path("dll64.wav"), "--quiet"] + args)
    reference = words("native.wav")
    verdicts = []
    for build in ("dll32", "dll64"):
        other = words(build + ".wav")
        first = next((i for i, (p, q) in enumerate(zip(reference, other)) if p != q), None)
        if first is None and len(other) == len(reference):
            verdicts.append(f"{build} identical")
            continue
        failures += 1
        if first is None:
            verdicts.append(f"{build} has {len(other)} samples, native {len(reference)}")
        else:
            verdicts.append(f"{build} differs first at frame {first // 2} ({'LR'[first % 2]}): "
                            f"native {as_float(reference[first])!r}, {build} {as_float(other[first])!r}")
    ok = all(v.endswith("identical") for v in verdicts)
    print(("ok   " if ok else "FAIL ") + f"{name}: {len(reference)} samples; " + "; ".join(verdicts))
sys.exit(1 if failures else 0)
