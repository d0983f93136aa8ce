#!/usr/bin/env python3
"""The native renderer and the DLL under Wine give the same audio for the same input and
settings (every section on, random blocks, tempo follow): bit-identical wherever the maths
libraries agree, never more than 1e-6 apart."""
import argparse, os, subprocess, sys

import float_wav

ap = argparse.ArgumentParser()
ap.add_argument("--wine"); ap.add_argument("--host"); ap.add_argument("--dll")
ap.add_argument("--native"); ap.add_argument("--work")
ap.add_argument("--lv2-host", help="our lilv host of a native tree: the LV2 bundle must equal the DLL bit for bit")
ap.add_argument("--lv2-path", help="the folder holding that tree's qzDelay.lv2")
a = ap.parse_args()
if not a.native or not os.path.exists(a.native):
    print(f"native renderer not found at {a.native}: build the native tree first")
    sys.exit(77)
os.makedirs(a.work, exist_ok=True)

def path(name): return os.path.join(a.work, name)

def samples(name): return float_wav.samples(path(name))

def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), r.stdout, r.stderr)
        sys.exit(1)

every = ["DelayL=step:1234", "DelayR=step:877", "FeedbkL=step:60", "FeedbkR=step:45",
         "XfeedL=step:30", "XfeedR=step:25", "MixL=step:55", "MixR=step:40", "DiffTime=step:60",
         "DiffAmnt=step:80", "LowFreq=step:60", "LowQ=step:70", "HighFreq=step:230",
         "HighQ=step:120", "Output=step:-20", "UseTempo=step:0"]
cases = {
    "every section, random blocks": every + ["--block", "random:700", "--seed", "3"],
    "every section, 48 kHz, in place": every + ["--rate", "48000", "--in-place"],
    "every section, accumulate": every + ["--accumulate", "--block", "64"],
    "host tempo 133.3": every[:-1] + ["UseTempo=step:2", "FactorL=step:11", "--tempo", "133.3"],
    "filters at the rate's edge": every + ["HighFreq=step:300", "LowFreq=step:290", "--rate", "32000"],
}
run([a.native, "gen", path("in.wav"), "--kind", "music", "--seconds", "3", "--rate", "44100"])
failures = 0
lv2 = a.lv2_host and os.path.exists(a.lv2_host)
if a.lv2_host and not lv2:
    print(f"FAIL the LV2 test host is not at {a.lv2_host}: build the native release tree first")
    failures += 1


def lv2_options(args):
    """The renderer's options as our lilv host takes them: LV2 has no adding output, and its
    output does not depend on the run lengths, so random blocks become fixed ones."""
    out, k = [], 0
    while k < len(args):
        if args[k] == "--block":
            out += ["--block", args[k + 1].split(":")[-1] if args[k + 1].startswith("random") else args[k + 1]]
            k += 2
        elif args[k] == "--seed":
            k += 2
        elif args[k] == "--accumulate":
            k += 1
        else:
            out.append(args[k])
            k += 1
    return out


for name, args in cases.items():
    run([a.native, "render", path("in.wav"), path("native.wav"), "--quiet"] + args)
    run([a.wine, a.host, "render", a.dll, path("in.wav"), path("dll.wav"), "--quiet"] + args)
    x, y = samples("native.wav"), samples("dll.wav")
    same = sum(1 for p, q in zip(x, y) if p == q)
    worst = max(abs(p - q) for p, q in zip(x, y))
    ok = len(x) == len(y) and worst <= 1e-6
    print(("ok   " if ok else "FAIL ") + f"{name}: {same}/{len(x)} samples identical, largest difference {worst:.3g}")
    failures += not ok
    if lv2:
        r = subprocess.run([a.lv2_host, "render", path("in.wav"), path("lv2.wav")] + lv2_options(args),
                           capture_output=True, text=True, timeout=300, env=dict(os.environ, LV2_PATH=a.lv2_path))
        same_lv2 = r.returncode == 0 and float_wav.words(path("lv2.wav")) == float_wav.words(path("dll.wav"))
        print(("ok   " if same_lv2 else "FAIL ") + f"{name}: the LV2 plug-in's samples "
              + ("equal the DLL's bit for bit" if same_lv2 else "differ from the DLL's " + r.stderr))
        failures += not same_lv2
sys.exit(1 if failures else 0)
