#!/usr/bin/env python3
"""Two builds of the engine give the same samples: the x86-64 renderer (SSE2 sections) against
another build's renderer (the plain C++ sections, natively or for aarch64 under qemu-user), and
optionally that build's LV2 plug-in driven through its descriptor and its CLAP glue through our
CLAP host, over a table of cases."""
import argparse, os, shlex, subprocess, sys

import float_wav

ap = argparse.ArgumentParser()
ap.add_argument("--reference", help="the x86-64 renderer")
ap.add_argument("--other", help="the other build's renderer, with its emulator in front if any")
ap.add_argument("--runner", help="the other build's descriptor runner, with its emulator")
ap.add_argument("--clap", help="the other build's CLAP host with the glue linked in, with its emulator")
ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)


def path(name): return os.path.join(a.work, name)


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), r.stdout, r.stderr)
        sys.exit(1)


def data(name): return float_wav.words(path(name))


def first_difference(x, y):
    if len(x) != len(y):
        return f"lengths {len(x)} and {len(y)}"
    for k, (p, q) in enumerate(zip(x, y)):
        if p != q:
            return f"first difference at frame {k // 2} {'right' if k % 2 else 'left'}"
    return ""


every = ["DelayL=step:1234", "DelayR=step:877", "FeedbkL=step:60", "FeedbkR=step:45", "XfeedL=step:30",
         "XfeedR=step:25", "MixL=step:55", "MixR=step:40", "DiffTime=step:60", "DiffAmnt=step:80",
         "LowFreq=step:60", "LowQ=step:70", "HighFreq=step:230", "HighQ=step:120", "Output=step:-20",
         "UseTempo=step:0"]
renders = {
    "defaults": [],
    "every section, random blocks": every + ["--block", "random:700", "--seed", "3"],
    "every section, 48 kHz, in place": every + ["--rate", "48000", "--in-place"],
    "every section, accumulate, 7-frame blocks": every + ["--accumulate", "--block", "7"],
    "high-cut alone, diffusion at its longest": ["HighFreq=step:150", "HighQ=step:130", "DiffTime=step:100",
                                                 "DiffAmnt=step:100", "UseTempo=step:0"],
    "low-cut alone, 96 kHz": ["LowFreq=step:200", "LowQ=step:30", "UseTempo=step:0", "--rate", "96000"],
    "host tempo 133.3": every[:-1] + ["UseTempo=step:2", "FactorL=step:11", "--tempo", "133.3"],
    "filters at the rate's edge": every + ["HighFreq=step:300", "LowFreq=step:290", "--rate", "32000"],
    "loud loop, clipping": ["FeedbkL=step:100", "XfeedL=step:100", "XfeedR=step:100", "Output=step:60",
                            "UseTempo=step:0", "DelayL=step:10", "DelayR=step:3"],
}
ref, other = shlex.split(a.reference), shlex.split(a.other)
run(ref + ["gen", path("in.wav"), "--kind", "music", "--seconds", "2", "--rate", "44100"])
failures = 0
for name, args in renders.items():
    run(ref + ["render", path("in.wav"), path("reference.wav"), "--quiet"] + args)
    run(other + ["render", path("in.wav"), path("other.wav"), "--quiet"] + args)
    diff = first_difference(data("reference.wav"), data("other.wav"))
    print(("FAIL " if diff else "ok   ") + f"renderer, {name}: {diff or 'identical'}")
    failures += bool(diff)

if a.runner:
    runner = shlex.split(a.runner)
    plugin_cases = {
        "defaults, 64-frame runs": ([], ["--block", "64"]),
        "every section, 1-frame runs, in place": (every, ["--block", "1", "--in-place"]),
        "host tempo 133.3 from time:Position, 4096-frame runs": (
            every[:-1] + ["UseTempo=step:2", "FactorL=step:11"], ["--block", "4096", "--tempo", "133.3"]),
    }
    for name, (settings, options) in plugin_cases.items():
        tempo = options[options.index("--tempo") + 1] if "--tempo" in options else None
        run(ref + ["render", path("in.wav"), path("reference.wav"), "--quiet"] + settings +
            (["--tempo", tempo] if tempo else []))
        run(runner + [path("in.wav"), path("other.wav")] + options + settings)
        diff = first_difference(data("reference.wav"), data("other.wav"))
        print(("FAIL " if diff else "ok   ") + f"LV2 descriptor, {name}: {diff or 'identical'}")
        failures += bool(diff)
if a.clap:
    clap = shlex.split(a.clap)
    clap_cases = {
        "every section, 37-frame blocks, in place": (every, ["--block", "37", "--in-place"]),
        "host tempo 133.3 from the transport, 4096-frame blocks": (
            every[:-1] + ["UseTempo=step:2", "FactorL=step:11"], ["--tempo", "133.3", "--block", "4096"]),
    }
    for name, (settings, options) in clap_cases.items():
        tempo = options[options.index("--tempo"):options.index("--tempo") + 2] if "--tempo" in options else []
        run(ref + ["render", path("in.wav"), path("reference.wav"), "--quiet"] + settings + tempo)
        run(clap + ["render", "linked", path("in.wav"), path("other.wav"), "--quiet"] + settings + options)
        diff = first_difference(data("reference.wav"), data("other.wav"))
        print(("FAIL " if diff else "ok   ") + f"CLAP glue, {name}: {diff or 'identical'}")
        failures += bool(diff)
sys.exit(1 if failures else 0)
