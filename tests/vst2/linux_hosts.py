#!/usr/bin/env python3
"""The Linux VST 2 plug-in in the hosts Debian has: Qtractor's plug-in scanner lists it, and
Ardour 7 loads it and exports a session headless (ardour7-lua builds the session, ardour7-export
renders it) bit for bit as our own host renders the same input. The input is a test signal of
Ardour's own, a function of the transport position alone, exported once without the plug-in."""
import argparse, os, shutil, struct, subprocess, sys, tempfile

ap = argparse.ArgumentParser()
ap.add_argument("--plugin", help="the Linux module qzDelay.so")
ap.add_argument("--host", help="our host, qzhost, natively")
ap.add_argument("--render", help="the native renderer, the effect linked in: the module renders as it does")
ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
here = os.path.dirname(os.path.abspath(__file__))
failures = 0
SCANNER = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan"
UNIQUE_ID = "1249391984"  # the four characters Jx5p, as Ardour names the plug-in


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok


def run(cmd, env=None, input=None):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=180, env=env, input=input)
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), "\n", r.stdout[-3000:], r.stderr[-3000:])
        sys.exit(1)
    return r.stdout


def float_frames(path):
    data = open(path, "rb").read()
    at = 12
    while data[at:at + 4] != b"data":
        at += 8 + struct.unpack("<I", data[at + 4:at + 8])[0]
    size = struct.unpack("<I", data[at + 4:at + 8])[0]
    return data[at + 8:at + 8 + size]


plugin = os.path.abspath(a.plugin)
if os.path.exists(SCANNER):
    listed = run([SCANNER], input=f"VST:{plugin}\n")
    fields = listed.strip().split("|")
    check(len(fields) > 6 and fields[0] == "VST" and fields[2] == "2:2" and fields[4] == "21:0" and fields[6] == plugin,
          f"Qtractor's scanner lists it: 2 audio in, 2 out, 21 parameters ({listed.strip()})")
else:
    print("skip Qtractor's scanner: not installed")

if not shutil.which("ardour7-lua") or not shutil.which("ardour7-export"):
    print("skip Ardour: not installed")
    sys.exit(1 if failures else 0)

# Ardour with a home of its own: no export pre-roll, the test signal among its scripts, and the
# plug-in indexed by its scanner in Ardour's cache.
home = tempfile.mkdtemp(prefix="ardour-", dir=a.work)
config = os.path.join(home, "config", "ardour7")
os.makedirs(os.path.join(config, "scripts"))
shutil.copy(os.path.join(here, "ardour", "qz_test_signal.lua"), os.path.join(config, "scripts"))
with open(os.path.join(config, "config"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Ardour>\n  <Config>\n'
            '    <Option name="export-preroll" value="0"/>\n  </Config>\n</Ardour>\n')
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
           XDG_CACHE_HOME=os.path.join(home, "cache"), LXVST_PATH=os.path.dirname(plugin))
run(["/usr/lib/ardour7/ardour-vst-scanner", "-f", plugin], dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7"))

seconds, rate = 3, 44100
# Normalized values, as Ardour and our host both hand them to the plug-in: every section on, the
# delays from Ardour's tempo (120 BPM) and the factors 1/2 and 3/4.
settings = {"FeedbkL": 0.6, "FeedbkR": 0.25, "XfeedR": 0.35, "MixL": 0.55, "DiffAmnt": 0.5, "DiffTime": 0.7,
            "LowFreq": 0.2, "HighFreq": 0.76, "HighQ": 0.9, "Output": 0.8, "UseTempo": 1.0, "FactorL": 0.47,
            "FactorR": 0.58}
names = ["DelayL", "FactorL", "FeedbkL", "XfeedL", "MixL", "DelayR", "FactorR", "FeedbkR", "XfeedR", "MixR",
         "DiffTime", "DiffAmnt", "LowFreq", "LowQ", "HighFreq", "HighQ", "Output", "UseTempo", "Tempo", "Link",
         "MuteInpt"]


def export(name, with_plugin):
    session = os.path.join(home, name)
    lua = os.path.join(home, name + ".lua")
    table = ",".join(f"[{names.index(k)}]={v}" for k, v in settings.items())
    with open(lua, "w") as f:
        f.write(f'DIR = "{session}"\nPLUGIN = {chr(34) + UNIQUE_ID + chr(34) if with_plugin else "nil"}\n'
                f"SETTINGS = {{{table}}}\n")
        f.write(open(os.path.join(here, "ardour", "session.lua")).read())
    run(["ardour7-lua", lua], env)
    # The range to export: the session's start and three seconds on (audio time, superclock ticks).
    state = os.path.join(session, "render.ardour")
    text = open(state).read()
    end = seconds * 282240000
    text = text.replace("<Locations/>", '<Locations>\n    <Location id="99999" name="session" start="a0" '
                        f'end="a{end}" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>\n  </Locations>')
    open(state, "w").write(text)
    out = os.path.join(home, name + ".wav")
    run(["ardour7-export", "-b", "float", "-o", out, session, "render"], env)
    return out


dry = export("input", False)
wet = export("plugin", True)
ours = os.path.join(home, "ours.wav")
run([a.host, "render", plugin, dry, ours, "--quiet", "--tempo", "120"] + [f"{k}={v}" for k, v in settings.items()])
x, y = float_frames(wet), float_frames(ours)
silent = float_frames(dry) == bytes(len(float_frames(dry)))
frames = len(x) // 8
same = x == y
first = next((k // 8 for k in range(0, min(len(x), len(y)), 4) if x[k:k + 4] != y[k:k + 4]), None)
check(not silent and len(x) == seconds * rate * 8 and same,
      f"Ardour exports the plug-in's {frames} frames bit for bit as our host renders them" +
      ("" if same else f" (first difference at frame {first})"))
linked = os.path.join(home, "linked.wav")
run([a.render, "render", dry, linked, "--quiet", "--tempo", "120"] + [f"{k}={v}" for k, v in settings.items()])
check(float_frames(linked) == y, "the module in our host renders as the renderer with the effect linked in")
shutil.rmtree(home, ignore_errors=True)
sys.exit(1 if failures else 0)
