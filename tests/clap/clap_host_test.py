#!/usr/bin/env python3
"""The CLAP plug-in in our CLAP host (natively, or built for Windows under Wine): its descriptor,
ports and parameters; every step's text both ways; renders at block lengths 1, 37, 512 and 4096,
random and in place, bit for bit the VST 2 plug-in's (and the LV2 plug-in's, natively); parameter
events and tempo changes inside a block taken at their frames; a state saved by one instance and
loaded by another (and by the other builds) rendering the same, damaged states refused; on Windows
the editor in the host's window: the host's Bypass latches its button, its changes come to the host
as gestures, the setups come back with a state. --part runs the plug-in's checks or the editor's
alone, so that only the editor's hold the desktop that the window tests share."""
import argparse, os, re, shlex, struct, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine"))
import float_wav  # noqa: E402

ap = argparse.ArgumentParser()
ap.add_argument("--host", help="qzclaphost, with its emulator in front if any")
ap.add_argument("--plugin", help="qzDelay.clap")
ap.add_argument("--vst2", help="the VST 2 renderer of the same tree up to its input file "
                "(qzrender, or the harness and the DLL under Wine)")
ap.add_argument("--gen", help="a command that generates test signals (`... gen out.wav`)")
ap.add_argument("--lv2-host", help="our lilv host, natively: the LV2 plug-in renders the same too")
ap.add_argument("--lv2-path")
ap.add_argument("--other", action="append", default=[],
                help="'HOST|PLUGIN' of another build (word size or system) whose states must read here")
ap.add_argument("--editor", action="store_true", help="the build has an editor: test it")
ap.add_argument("--x11-editor", action="store_true",
                help="the build has the editor on X11 (tested by the module editor tests)")
ap.add_argument("--part", choices=["all", "plugin", "editor"], default="all",
                help="the plug-in's checks, the editor's (the only ones that need the desktop), or both")
ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
host = shlex.split(a.host)
failures = 0


def path(name): return os.path.join(a.work, name)


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok
    return ok


def run(cmd, allowed=(0,)):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    if r.returncode not in allowed:
        print("FAIL", " ".join(cmd), "\n", r.stdout[-3000:], r.stderr[-3000:])
        sys.exit(1)
    return r


def clap(*args, allowed=(0,)):
    return run(host + list(args), allowed)


def render(name, *args, plugin=None):
    clap("render", plugin or a.plugin, path("in.wav"), path(name), "--quiet", *args)
    return float_wav.words(path(name))


def first_difference(x, y):
    if len(x) != len(y):
        return f"lengths {len(x)} and {len(y)}"
    for k, (p, q) in enumerate(zip(x, y)):
        if p != q:
            return f"frame {k // 2}"
    return ""


def first_different_frame(x, y):
    for k, (p, q) in enumerate(zip(x, y)):
        if p != q:
            return k // 2
    return None


# --- The editor in the host's window (Windows) ------------------------------------------------
def editor_checks():
    r = clap("editor", a.plugin, "--png", path("editor.png"), "--do",
             "latch 10100; host Bypass=1; wait 300; latch 10100; value Bypass; edits; click 10100; wait 100; "
             "latch 10100; value Bypass; edits", allowed=(0, 1, 5, 6, 7))
    out = r.stdout
    check(r.returncode == 0 and "gui size: 506x381, resizable: no" in out and "editor window: made" in out and
          "editor window after destroy: gone" in out, "the editor opens in the host's window at its size, and goes")
    png = open(path("editor.png"), "rb").read() if os.path.exists(path("editor.png")) else b""
    check(png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (506, 381), "and is captured whole")
    latches = re.findall(r"^10100 latched: (\d)$", out, re.M)
    check(latches == ["0", "1", "0"], f"the host's Bypass latches the editor's button, and the button unlatches it ({latches})")
    check(re.findall(r"^Bypass=(\S+)$", out, re.M) == ["1", "0"], "one state: the host reads the button's Bypass")
    edits = re.findall(r"^edit (.*)$", out, re.M)
    check(edits == ["begin 21", "value 21 0", "end 21"], f"the button's change comes to the host as a gesture: {edits}")
    r = clap("editor", a.plugin, "UseTempo=step:0", "--do",
             "type 10000 250.0; edits; drag 10005 20 0 10; edits; wait 100; dirty; click 10102; wait 100; dirty; "
             "text 10102; save " + path("setup-b.state"), allowed=(0, 1, 5, 6))
    out = r.stdout
    dirty = [int(n) for n in re.findall(r"^marked dirty: (\d+)$", out, re.M)]
    check(len(dirty) == 2 and dirty[1] > dirty[0], f"a change of the setups marks the host's project as changed ({dirty})")
    edits = re.findall(r"^edit (.*)$", out, re.M)
    typed = [e for e in edits if e.split()[1] in ("0", "5")]
    check("value 0 250" in typed and typed[0].startswith("begin") and typed[-1].startswith("end"),
          f"a typed delay comes as its value between a gesture's begin and end: {typed}")
    dragged = [e for e in edits if e.split()[1] in ("2", "7")]
    check(len(dragged) > 4 and dragged[:2] == ["begin 2", "begin 7"] and sorted(dragged[-2:]) == ["end 2", "end 7"],
          f"a drag of the linked feedback is one gesture of both sides: {dragged[:3]} ... {dragged[-2:]}")
    check("10102: Setup B" in out, "the Setup button switches to Setup B")
    # Setup B holds the steps of the editor's first opening; the typed delay is Setup A's.
    r = clap("editor", a.plugin, "--state-in", path("setup-b.state"), "--do",
             "text 10102; value DelayL; click 10102; wait 100; text 10102; value DelayL", allowed=(0, 1, 5, 6))
    shown = re.findall(r"^(10102: .*|DelayL=.*)$", r.stdout, re.M)
    check(shown == ["10102: Setup B", "DelayL=500", "10102: Setup A", "DelayL=250"],
          f"a state brings the setups back: the editor opens on Setup B, and Setup A holds the typed delay ({shown})")


if a.part == "editor":
    editor_checks()
    sys.exit(1 if failures else 0)

run(shlex.split(a.gen) + ["gen", path("in.wav"), "--kind", "music", "--seconds", "3", "--rate", "44100"])

# --- Descriptor, ports, parameters ------------------------------------------------------------
info = clap("info", a.plugin).stdout
keys = ["DelayL", "FactorL", "FeedbkL", "XfeedL", "MixL", "DelayR", "FactorR", "FeedbkR", "XfeedR", "MixR",
        "DiffTime", "DiffAmnt", "LowFreq", "LowQ", "HighFreq", "HighQ", "Output", "UseTempo", "Tempo", "Link",
        "MuteInpt", "Bypass"]
rows = {int(m[0]): m for m in re.findall(r"^(\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(.*)$", info, re.M)}
check([rows[k][1] for k in sorted(rows)] == keys, "the parameters' ids are the table's indices, Bypass after them")
choices = {1, 6, 17, 19, 20, 21}
check(all(("stepped" in rows[k][2] and "enum" in rows[k][2]) == (k in choices) for k in rows),
      "the choices, and only they, are stepped enumerations")
check("bypass" in rows[21][2] and all("bypass" not in rows[k][2] for k in rows if k != 21), "Bypass is the bypass")
ranges = {0: ("0.1", "4000", "500"), 12: ("0", "301", "0"), 14: ("1", "301", "301"), 13: ("0.3", "1.3", "1"),
          16: ("-36.1", "6", "0"), 17: ("0", "2", "2"), 18: ("5", "999.9", "120"), 21: ("0", "1", "0")}
check(all(rows[k][3:6] == v for k, v in ranges.items()),
      "values in the editor's units (ms, Q, dB, BPM), the cuts as their steps, the choices as theirs")
check(rows[0][6].strip() == "500.0 ms" and rows[12][6].strip() == "OFF" and rows[1][6].strip() == "1",
      "the default values' texts are the editor's")
check(re.search(r"^input port 0: id 0 \"[^\"]*\" 2 channels stereo main in-place 0$", info, re.M) is not None and
      re.search(r"^output port 0: id 0 \"[^\"]*\" 2 channels stereo main in-place 0$", info, re.M) is not None and
      "port 1" not in info, "one stereo main port in and out, in place")
extensions = re.search(r"^extensions:\s+(.*)$", info, re.M).group(1).split()
gui = set()
if a.editor:
    gui = {"clap.gui"}
elif a.x11_editor:
    gui = {"clap.gui", "clap.timer-support", "clap.posix-fd-support"}
check(set(extensions) == {"clap.params", "clap.audio-ports", "clap.state", "clap.latency", "clap.tail"} | gui,
      "params, audio ports, state, latency, tail" +
      (" and the gui" if a.editor else " and the gui on X11 with the host's timer and fd watch" if a.x11_editor
       else ", no gui (no editor here)"))
check("latency:      0" in info, "no latency")
r = clap("texts", a.plugin, allowed=(0, 1))
check(r.returncode == 0 and r.stdout.count("\nok") + r.stdout.startswith("ok") == 22,
      "every step's text is the editor's and reads back (texts)" + ("" if r.returncode == 0 else "\n" + r.stdout))

# --- Renders: every block length, in place, against the VST 2 plug-in (and LV2) ----------------
every = ["DelayL=step:1234", "DelayR=step:877", "FeedbkL=step:60", "FeedbkR=step:45", "XfeedL=step:30",
         "XfeedR=step:25", "MixL=step:55", "MixR=step:40", "DiffTime=step:60", "DiffAmnt=step:80", "LowFreq=step:60",
         "LowQ=step:70", "HighFreq=step:230", "HighQ=step:120", "Output=step:-20", "UseTempo=step:0"]
cases = {
    "defaults": ([], ["512"]),
    "every section": (every, ["1", "37", "512", "4096", "random:700"]),
    "host tempo 133.3": (every[:-1] + ["UseTempo=step:2", "FactorL=step:11", "--tempo", "133.3"], ["4096"]),
}
vst2 = shlex.split(a.vst2)
for name, (settings, blocks) in cases.items():
    run(vst2 + [path("in.wav"), path("vst2.wav"), "--quiet"] + settings)
    reference = float_wav.words(path("vst2.wav"))
    for block in blocks + ["in place"]:
        options = ["--in-place", "--block", "512"] if block == "in place" else ["--block", block]
        diff = first_difference(render("clap.wav", *(settings + options)), reference)
        check(not diff, f"{name}, blocks {block}: the VST 2 plug-in's samples" + (f" (first difference: {diff})" if diff else ""))
    if a.lv2_host:
        lv2 = [s for s in settings]
        r = subprocess.run([a.lv2_host, "render", path("in.wav"), path("lv2.wav"), "--block", "512"] + lv2,
                           capture_output=True, text=True, timeout=300, env=dict(os.environ, LV2_PATH=a.lv2_path))
        check(r.returncode == 0 and float_wav.words(path("lv2.wav")) == reference,
              f"{name}: the LV2 plug-in's samples too" + ("" if r.returncode == 0 else " " + r.stderr))

# --- Events and tempo changes inside a block ---------------------------------------------------
base = every + ["--block", "4096"]
events = ["--event", "1000:MixL=100", "--event", "3000:DelayL=step:2000", "--event", "3000:Output=text:-3.5 dB"]
inside = render("events.wav", *(base + events))
at_boundaries = render("boundaries.wav", *(every + ["--block", "1000"] + events))
check(inside == at_boundaries, "parameter events inside a block act as at a block's start, at their frames")
check(first_different_frame(inside, render("none.wav", *base)) == 1000, "the first event is heard at its frame, 1000")
later = render("later.wav", *(base + ["--event", "1001:MixL=100"] + events[2:]))
check(first_different_frame(inside, later) == 1000, "and not a frame earlier or later")
flushed = render("flushed.wav", *(every + ["--flush", "--block", "512"]))
run(vst2 + [path("in.wav"), path("vst2.wav"), "--quiet"] + every)
check(flushed == float_wav.words(path("vst2.wav")), "settings given through params.flush before processing act the same")
tempo = every[:-1] + ["UseTempo=step:2", "--tempo", "120", "--tempo-at", "50000:90"]
moved = render("tempo.wav", *(tempo + ["--block", "4096"]))
check(moved == render("tempo2.wav", *(tempo + ["--block", "10000"])),
      "a transport tempo change inside a block acts at its frame")
still = render("tempo3.wav", *(every[:-1] + ["UseTempo=step:2", "--tempo", "120", "--block", "4096"]))
frame = first_different_frame(moved, still)
check(frame is not None and frame >= 50000, f"the delays follow the new tempo from its frame on (first change at {frame})")
run(vst2 + [path("in.wav"), path("vst2.wav"), "--quiet", "--no-time"] + every[:-1] + ["UseTempo=step:2"])
check(render("notime.wav", *(every[:-1] + ["UseTempo=step:2", "--no-time"])) == float_wav.words(path("vst2.wav")),
      "without a transport the Host mode keeps the delays, as the VST 2 plug-in does")

r = clap("render", a.plugin, path("in.wav"), path("tail.wav"), "--quiet", "--edits", "UseTempo=step:0",
         "--event", "20000:FeedbkL=100", "--event", "40000:FeedbkL=30")
tails = re.search(r"^tail changes: (\d+), tail: (\d+)$", r.stdout, re.M)
check(tails is not None and int(tails.group(1)) >= 2 and 0 < int(tails.group(2)) < 2**31 - 1,
      "the host hears of each change of the tail (endless at 100 % feedback, finite again at 30 %)")

# --- State ---------------------------------------------------------------------------------------
settings = every[:-1] + ["UseTempo=step:1", "FactorR=step:9", "Bypass=0", "MuteInpt=1"]
saved = render("saved.wav", *(settings + ["--state-out", path("one.state")]))
check(render("loaded.wav", "--state-in", path("one.state")) == saved,
      "a state saved by one instance renders the same in another")
check(render("chunked.wav", "--state-in", path("one.state"), "--state-chunk", "1") == saved,
      "read from a stream that gives one byte at a time")
state = open(path("one.state"), "rb").read()
damaged = {"garbage": b"not a state at all" * 10, "truncated": state[:len(state) // 2],
           "a later layout": state[:4] + bytes([2]) + state[5:], "a changed byte": state[:40] + bytes([state[40] ^ 1]) + state[41:],
           "empty": b""}
for name, data in damaged.items():
    open(path("bad.state"), "wb").write(data)
    r = clap("state", a.plugin, "load", path("bad.state"), allowed=(0, 1))
    defaults = "DelayL=500\n" in r.stdout and "Output=0\n" in r.stdout
    check(r.returncode == 1 and r.stdout.startswith("refused") and defaults, f"{name}: refused, the values left as they were")
for other in a.other:
    other_host, other_plugin = other.split("|")
    if not (os.path.exists(shlex.split(other_host)[-1]) and os.path.exists(other_plugin)):
        print(f"skip the states of {other_plugin}: that build is not there (the test command builds it)")
        continue
    run(shlex.split(other_host) + ["state", other_plugin, "save", path("other.state")] + settings)
    parts = other_plugin.split("/")
    tree = parts[parts.index("build") + 1] if "build" in parts else other_plugin
    check(render("other.wav", "--state-in", path("other.state")) == saved,
          f"a state saved by the {tree} build renders the same here")
    r = run(shlex.split(other_host) + ["state", other_plugin, "load", path("one.state")], allowed=(0, 1))
    check(r.returncode == 0 and "DelayL=123.4\n" in r.stdout, f"and this build's state loads there")

if a.editor and a.part == "all":
    editor_checks()
sys.exit(1 if failures else 0)
