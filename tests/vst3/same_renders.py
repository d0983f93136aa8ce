#!/usr/bin/env python3
"""The VST 3 bundle in our VST 3 host renders bit for bit what the VST 2 plug-in of the same
build renders in its host (natively the renderer that links the effect in, under Wine the DLL in
qzhost), and natively what the LV2 bundle renders in our lilv host: at block lengths 1, 37, 512
and 4096, random blocks, in place, at another rate, following the host's tempo. A state saved
by one VST 3 instance and loaded by another renders the same; so do states saved by the other
trees' builds (another system or word size), when they are given."""
import argparse, os, shlex, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine"))
import float_wav  # noqa: E402

ap = argparse.ArgumentParser()
ap.add_argument("--vst3", help="our VST 3 host, with its emulator in front if any")
ap.add_argument("--bundle", help="the bundle it loads")
ap.add_argument("--vst2", help="the VST 2 host (or renderer), with its emulator in front if any")
ap.add_argument("--vst2-dll", help="the DLL the VST 2 host loads (none for the renderer)")
ap.add_argument("--lv2-host", help="our lilv host"); ap.add_argument("--lv2-path")
ap.add_argument("--state-from", action="append", default=[],
                help="'HOST BUNDLE' of another build whose saved state must load here")
ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
failures = 0


def path(name): return os.path.join(a.work, name)


def run(cmd, env=None):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=600, env=env)
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), r.stdout[-2000:], r.stderr[-2000:])
        sys.exit(1)


def check(name, x, y, what):
    global failures
    diff = ""
    if len(x) != len(y):
        diff = f"lengths {len(x)} and {len(y)}"
    else:
        for k, (p, q) in enumerate(zip(x, y)):
            if p != q:
                diff = f"first difference at frame {k // 2} {'right' if k % 2 else 'left'}"
                break
    print(("FAIL " if diff else "ok   ") + f"{name}: {what} {diff or 'identical'}")
    failures += bool(diff)


vst3 = shlex.split(a.vst3)
vst2 = shlex.split(a.vst2)


def vst3_render(out, args):
    run(vst3 + ["render", a.bundle, path("in.wav"), path(out), "--quiet"] + args)


def vst2_render(out, args):
    run(vst2 + ["render"] + ([a.vst2_dll] if a.vst2_dll else []) + [path("in.wav"), path(out), "--quiet"] + args)


every = ["DelayL=step:1234", "DelayR=step:877", "FeedbkL=step:60", "FeedbkR=step:45", "XfeedL=step:30",
         "XfeedR=step:25", "MixL=step:55", "MixR=step:40", "DiffTime=step:60", "DiffAmnt=step:80",
         "LowFreq=step:60", "LowQ=step:70", "HighFreq=step:230", "HighQ=step:120", "Output=step:-20",
         "UseTempo=step:0"]
cases = {f"every section, {n}-frame blocks": every + ["--block", str(n)] for n in (1, 37, 512, 4096)}
cases.update({
    "defaults": [],
    "every section, random blocks": every + ["--block", "random:700", "--seed", "3"],
    "every section, 48 kHz, in place": every + ["--rate", "48000", "--in-place"],
    "host tempo 133.3": every[:-1] + ["UseTempo=step:2", "FactorL=step:11", "--tempo", "133.3"],
})
run(vst2 + ["gen", path("in.wav"), "--kind", "music", "--seconds", "2", "--rate", "44100"])
lv2_env = dict(os.environ, LV2_PATH=a.lv2_path or "")
for name, args in cases.items():
    vst2_render("vst2.wav", args)
    vst3_render("vst3.wav", args)
    check(name, float_wav.words(path("vst3.wav")), float_wav.words(path("vst2.wav")), "VST 3 against VST 2:")
    if a.lv2_host and "random" not in " ".join(args):
        run([a.lv2_host, "render", path("in.wav"), path("lv2.wav")] + args, lv2_env)
        check(name, float_wav.words(path("vst3.wav")), float_wav.words(path("lv2.wav")), "VST 3 against LV2:")

# A state saved after a render, loaded into a new instance with nothing else set.
settings = every[:-1] + ["UseTempo=step:1", "MuteInpt=step:1"]
vst2_render("vst2.wav", settings)
vst3_render("saving.wav", settings + ["--save-state", path("state.bin")])
vst3_render("loaded.wav", ["--load-state", path("state.bin")])
check("a saved state", float_wav.words(path("loaded.wav")), float_wav.words(path("vst2.wav")), "loaded into another instance:")
for other in a.state_from:
    host, bundle = other.rsplit(" ", 1)
    run(shlex.split(host) + ["render", bundle, path("in.wav"), path("other.wav"), "--quiet"] + settings +
        ["--save-state", path("other-state.bin")])
    vst3_render("loaded.wav", ["--load-state", path("other-state.bin")])
    check(f"the state of {bundle}", float_wav.words(path("loaded.wav")), float_wav.words(path("vst2.wav")),
          "loaded here:")
sys.exit(1 if failures else 0)
