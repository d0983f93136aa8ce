#!/usr/bin/env python3
"""The bundle's UI in Debian's real hosts, on the display this runs on (a private Xvfb): jalv.gtk3
embeds it, the plug-in answers its request for the editor's state, and a click on the editor's
Bypass reaches the plug-in (its output becomes the metronome's clicks exactly); Ardour opens it
in its plug-in window from a session, keeps Setup B and the bypass the editor set with the
session, and shows them again after the session is loaded anew. In both the Presets menu opens
the Preset Manager over the editor, and when the host goes with the Manager open and an unsaved
delete in it, the program goes too and the store keeps its bytes. The Linux VST 2 module and the
VST 3 bundle: Ardour opens each one's editor in the plug-in window from a session, and a click on
the editor's Mute reaches Ardour as the parameter's change it saves with the session. Screenshots go into the work folder
(and, with --shots, where the demo wants them)."""
import argparse, os, re, shutil, struct, subprocess, sys, tempfile, time

ap = argparse.ArgumentParser()
ap.add_argument("--bundle", help="the LV2 bundle: its UI in jalv.gtk3 and Ardour")
ap.add_argument("--vst2", help="the Linux VST 2 module: its editor in Ardour")
ap.add_argument("--vst3", help="the VST 3 bundle: its Linux editor in Ardour")
ap.add_argument("--work"); ap.add_argument("--shots", default="")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
failures = 0
URI = "urn:orvane:qzDelay"
VST2_ID = "1249391984"  # the four characters Jx5p, as Ardour names the VST 2 plug-in
lv2_path = os.path.dirname(os.path.abspath(a.bundle)) if a.bundle else ""


def path(name): return os.path.join(a.work, name)


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    failures += not ok


def run(cmd, env=None, timeout=60):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, env=env)


def shot(name):
    run(["import", "-window", "root", path(name)])
    if a.shots:
        shutil.copy(path(name), os.path.join(a.shots, name))


def editor_window(env, seconds=20):
    """Our editor's X window (named by the UI), once it is shown: its id and its place."""
    end = time.time() + seconds
    while time.time() < end:
        r = run(["xdotool", "search", "--onlyvisible", "--name", "^qz:Delay editor$"], env)
        ids = r.stdout.split()
        if ids:
            g = run(["xdotool", "getwindowgeometry", "--shell", ids[0]], env).stdout
            geometry = dict(line.split("=", 1) for line in g.split() if "=" in line)
            return ids[0], int(geometry["X"]), int(geometry["Y"])
        time.sleep(0.25)
    return None, 0, 0


def click(env, x, y):
    run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env)


def wav_data(name):
    b = open(path(name), "rb").read()
    fmt, channels = struct.unpack("<HH", b[20:24])
    i = 12
    while b[i:i + 4] != b"data":
        i += 8 + struct.unpack("<I", b[i + 4:i + 8])[0]
    n = struct.unpack("<I", b[i + 4:i + 8])[0]
    return fmt, channels, b[i + 8:i + 8 + n]


def presets_programs(folder):
    """The presets program's processes working on the store in folder."""
    count = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            command = open(f"/proc/{pid}/cmdline", "rb").read()
        except OSError:
            continue
        count += b"qzpresets" in command and folder.encode() in command
    return count


def shown(env, title):
    return run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env).stdout.split()


def wait_shown(env, title, count=1, seconds=15):
    end = time.time() + seconds
    while time.time() < end and len(shown(env, title)) < count:
        time.sleep(0.25)
    return shown(env, title)


def manager_over_editor(env, host, x, y):
    """The Presets menu's Preset Manager... (no preset is current: the second entry), over the
    editor; a delete of every preset answered Yes there and not saved. The store file's bytes
    before, or None when the Manager did not open."""
    click(env, x + PRESETS[0], y + PRESETS[1])
    time.sleep(0.5)
    run(["xdotool", "key", "Down", "Down", "Return"], env)
    ids = wait_shown(env, MANAGER)
    check(len(ids) == 1, f"{host}: the Preset Manager opens from the editor's Presets menu")
    if len(ids) != 1:
        return None
    time.sleep(1)
    g = run(["xdotool", "getwindowgeometry", "--shell", ids[0]], env).stdout
    m = {k: int(v) for k, v in (line.split("=", 1) for line in g.split() if "=" in line and line[0] in "XYWH")}
    centre = (x + 253, y + 190)
    over = m["X"] <= centre[0] < m["X"] + m["WIDTH"] and m["Y"] <= centre[1] < m["Y"] + m["HEIGHT"]
    owner = run(["xprop", "-id", ids[0], "WM_TRANSIENT_FOR"], env).stdout
    check(over and "window id" in owner, f"{host}: the Manager stands over the editor, transient for the host's window")
    shot(f"{host}-preset-manager.png")
    before = open(os.path.join(env["QZ_PRESET_DIR"], "qzDelayVST.ini"), "rb").read()
    run(["xdotool", "windowfocus", "--sync", ids[0], "key", "Delete"], env)
    boxes = [w for w in wait_shown(env, MANAGER, 2) if w != ids[0]]
    if boxes:
        time.sleep(0.5)
        run(["xdotool", "windowfocus", "--sync", boxes[0], "key", "Return"], env)
        time.sleep(0.5)
    check(len(boxes) == 1 and len(shown(env, MANAGER)) == 1, f"{host}: the delete asked and answered Yes")
    return before


def manager_gone_with_host(env, host, before):
    """After the host closed the plug-in's window: no program left, nothing written."""
    end = time.time() + 5
    while time.time() < end and presets_programs(env["QZ_PRESET_DIR"]):
        time.sleep(0.1)
    after = open(os.path.join(env["QZ_PRESET_DIR"], "qzDelayVST.ini"), "rb").read()
    check(presets_programs(env["QZ_PRESET_DIR"]) == 0 and not shown(env, MANAGER) and after == before,
          f"{host}: the Manager closes with the editor, no program left, its unsaved delete not written")


procs = []


def start(cmd, env, **kw):
    p = subprocess.Popen(cmd, env=env, stdout=kw.pop("stdout", subprocess.DEVNULL), stderr=subprocess.STDOUT, **kw)
    procs.append(p)
    return p


def stop(p):
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()


def jack(server):
    env = dict(os.environ, LV2_PATH=lv2_path, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1",
               QZ_PRESET_DIR=path("presets"))
    start(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"], env)
    end = time.time() + 10
    while time.time() < end:
        if "system:playback_1" in run(["jack_lsp"], env).stdout.split():
            return env
        time.sleep(0.2)
    return None


# Offsets of the editor's controls (the layout's centres).
BYPASS = (54, 26)
SETUP = (204, 26)
MUTE = (39, 284)
PRESETS = (370, 26)
MANAGER = "qz:Delay Preset Manager"  # its message boxes' title too
# Where Ardour 7.3's mixer shows the first strip's first plug-in, on a 1280 x 1024 screen.
MIXER_PLUGIN = (330, 207)
ARDOUR_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config/>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000"
          buffer-size="256" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output=""
          active="1" use-buffered-io="0" midi-option="" lru="1"><MIDIDevices/></State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
"""


def jalv_case():
    env = jack(f"qzui-jalv-{os.getpid()}")
    check(env is not None, "jackd with the dummy driver")
    if not env:
        return
    log = open(path("jalv.log"), "w")
    jalv = start(["jalv.gtk3", "-d", "-n", "qzdelay", "-c", "usetempo=0", "-c", "delayl=250", "-c", "mixl=100",
                  "-c", "feedbkl=0", "-c", "xfeedl=0", "-c", "xfeedr=0", URI], env, stdout=log)
    window, x, y = editor_window(env)
    check(window is not None, "jalv.gtk3 embeds the editor")
    if not window:
        return
    time.sleep(1.5)
    shot("jalv-gtk3.png")
    start(["jack_metro", "-n", "metro", "-b", "100", "-f", "1000", "-A", "0.5", "-D", "20"], env)
    time.sleep(1)
    run(["jack_connect", "metro:100_bpm", "qzdelay:in_l"], env)
    # The editor's Bypass: the host's enabled port off, the clicks pass untouched.
    click(env, x + BYPASS[0], y + BYPASS[1])
    time.sleep(1)
    run(["jack_rec", "-f", path("jalv-bypassed.wav"), "-d", "1", "-b", "32", "metro:100_bpm", "qzdelay:out_l"], env)
    fmt, channels, data = wav_data("jalv-bypassed.wav")
    v = struct.unpack(f"<{len(data) // 4}i", data)
    clicks, out = v[0::2], v[1::2]
    heard = max(abs(s) for s in clicks) > 2 ** 29
    check(heard and clicks == out, "a click on the editor's Bypass reaches the plug-in: the output is the input")
    shot("jalv-gtk3-bypassed.png")
    before = manager_over_editor(env, "jalv-gtk3", x, y)
    stop(jalv)
    if before is not None:
        manager_gone_with_host(env, "jalv-gtk3", before)
    log.close()
    dump = open(path("jalv.log")).read()
    check("patch:Get" in dump and "qzDelay editor state 1" in dump,
          "the editor asked for its state and gave it to the plug-in through jalv")


def ardour_key(env, keys):
    """Keys to Ardour's main window: the keyboard's focus given to it (a host that ran before may
    have left it nowhere) and the pointer over it (no window manager)."""
    main = run(["xdotool", "search", "--onlyvisible", "--name", " - Ardour$"], env).stdout.split()
    if main:
        run(["xdotool", "windowfocus", main[0]], env)
    run(["xdotool", "mousemove", "600", "500"], env)
    time.sleep(1)
    run(["xdotool", "key", keys], env)


def ardour_home(env, name):
    """A home of Ardour's own, past the first-run wizard."""
    home = path(name)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, ".config", "ardour7"))
    open(os.path.join(home, ".config", "ardour7", ".a7"), "w").close()
    return dict(env, HOME=home)


def ardour_open_editor(env, session_file, name):
    """Ardour started on the session, its mixer shown and the first strip's plug-in opened."""
    ardour = start(["ardour", "-n", "-a", session_file], env, stdout=open(path(name + ".log"), "w"))
    end = time.time() + 60
    while time.time() < end and "- Ardour" not in run(["xdotool", "search", "--onlyvisible", "--name",
                                                         " - Ardour$", "getwindowname"], env).stdout:
        time.sleep(0.3)
    time.sleep(5)  # the window is there before Ardour takes keys
    # The mixer, then the strip's qz:Delay.
    ardour_key(env, "alt+m")
    time.sleep(3)
    run(["xdotool", "mousemove", str(MIXER_PLUGIN[0]), str(MIXER_PLUGIN[1]), "click", "--repeat", "2",
         "--delay", "80", "1"], env)
    window, x, y = editor_window(env, 20)
    # Without a window manager windows stack as they were mapped: the plug-in window that a
    # session opens again may lie under the main one. Raised, with its editor.
    run(["xdotool", "search", "--onlyvisible", "--name", "qz:Delay", "windowraise", "%@"], env)
    time.sleep(1.5)
    return ardour, window, x, y


def ardour_session(env, name, plugin, kind, what):
    """A session of one stereo track with the plug-in (by its URI or id, of Ardour's plug-in type
    kind) made by ardour7-lua in the work folder, and Ardour's engine settings in its home: JACK,
    already running (no setup dialog). The session file, or None."""
    session = path(name)
    shutil.rmtree(session, ignore_errors=True)
    script = path(name + ".lua")
    with open(script, "w") as f:
        f.write(f"""
AudioEngine:set_backend("JACK", "", "")
local s = create_session("{session}", "qz", 48000)
local t = s:new_audio_track(2, 2, nil, 1, "Echo", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local p = ARDOUR.LuaAPI.new_plugin(s, "{plugin}", ARDOUR.PluginType.{kind}, "")
assert(not p:isnil(), "Ardour did not find the plug-in")
t:front():add_processor_by_index(p, 0, nil, true)
s:save_state("", false, false, false, false, false)
close_session()
""")
    r = run(["ardour7-lua", script], env, timeout=120)
    state = os.path.join(session, "qz.ardour")
    check(os.path.exists(state), f"a session with {what} made by ardour7-lua")
    if not os.path.exists(state):
        print(r.stdout[-800:], r.stderr[-800:])
        return None
    with open(os.path.join(env["HOME"], ".config", "ardour7", "config"), "w") as f:
        f.write(ARDOUR_CONFIG)
    return state


def ardour_case():
    env = jack(f"qzui-ardour-{os.getpid()}")
    check(env is not None, "jackd with the dummy driver, for Ardour")
    if not env:
        return
    env = ardour_home(env, "ardour-home")
    state = ardour_session(env, "ardour-session", URI, "LV2", "qz:Delay")
    if not state:
        return
    session = os.path.dirname(state)
    ardour, window, x, y = ardour_open_editor(env, state, "ardour-1")
    check(window is not None, "Ardour opens the editor in its plug-in window")
    if not window:
        shot("ardour-failed.png")
        stop(ardour)
        return
    shot("ardour.png")
    click(env, x + SETUP[0], y + SETUP[1])
    click(env, x + BYPASS[0], y + BYPASS[1])
    time.sleep(1)
    run(["import", "-window", window, path("ardour-editor-before.png")], env)
    shot("ardour-setup-b-bypass.png")
    # Saved and quit, then the session loaded anew.
    ardour_key(env, "ctrl+s")
    time.sleep(2)
    stop(ardour)
    states = [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(session, "plugins")) for f in fs]
    kept = any("activeSetup 1" in open(f, errors="replace").read() for f in states if f.endswith(".ttl"))
    check(kept, "the session keeps the editor's state (Setup B)")
    ardour, window, x, y = ardour_open_editor(env, state, "ardour-2")
    check(window is not None, "Ardour opens the editor again with the session loaded anew")
    if window:
        run(["import", "-window", window, path("ardour-editor-after.png")], env)
        shot("ardour-reloaded.png")
        # The Setup button's caption and the Bypass button's latched face as they were.
        same = True
        for crop in ["40x11+188+20", "6x10+20+21"]:
            r = run(["compare", "-metric", "AE", "-extract", crop, path("ardour-editor-before.png"),
                     path("ardour-editor-after.png"), "null:"], env)
            same = same and r.stderr.strip() == "0"
        check(same, "Ardour restores Setup B and the Bypass with the session")
        before = manager_over_editor(env, "ardour", x, y)
    stop(ardour)
    if window and before is not None:
        manager_gone_with_host(env, "ardour", before)


def ardour_module_case(label, kind, plugin_id, prepare):
    """A Linux module's editor in Ardour's plug-in window, opened from a session with the module
    (of Ardour's plug-in type kind, found by plugin_id); a click on its Mute reaches Ardour as the
    change it saves with the session. prepare puts the module where Ardour looks, in the home of
    the env it is given, and returns the env Ardour runs in."""
    name = label.lower().replace(" ", "")
    env = jack(f"qzui-ardour-{name}-{os.getpid()}")
    check(env is not None, "jackd with the dummy driver, for Ardour")
    if not env:
        return
    env = prepare(ardour_home(env, f"ardour-{name}-home"))
    state = ardour_session(env, f"ardour-{name}-session", plugin_id, kind, f"the {label} qz:Delay")
    if not state:
        return
    ardour, window, x, y = ardour_open_editor(env, state, f"ardour-{name}")
    check(window is not None, f"Ardour opens the {label} plug-in's editor in its plug-in window")
    if not window:
        shot(f"ardour-{name}-failed.png")
        stop(ardour)
        return
    shot(f"ardour-{name}.png")
    click(env, x + MUTE[0], y + MUTE[1])
    time.sleep(1)
    run(["import", "-window", window, path(f"ardour-{name}-editor-muted.png")], env)
    ardour_key(env, "ctrl+s")
    time.sleep(2)
    stop(ardour)
    saved = open(state, errors="replace").read()
    check(re.search(r'<Controllable name="MuteInpt"[^>]* value="1"', saved) is not None,
          f"a click on the {label} editor's Mute reaches Ardour: the session saves MuteInpt on")


def vst2_in_ardour(env):
    plugin = os.path.abspath(a.vst2)
    env = dict(env, LXVST_PATH=os.path.dirname(plugin))
    run(["/usr/lib/ardour7/ardour-vst-scanner", "-f", plugin], dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7"))
    return env


def vst3_in_ardour(env):
    """The bundle in ~/.vst3, where Linux VST 3 hosts look, scanned into Ardour's cache."""
    bundle = os.path.join(env["HOME"], ".vst3", "qzDelay.vst3")
    shutil.copytree(a.vst3, bundle)
    run(["/usr/lib/ardour7/ardour-vst3-scanner", "-f", bundle], dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7"))
    return env


try:
    if a.bundle:
        jalv_case()
        if shutil.which("ardour7-lua"):
            ardour_case()
    if a.vst2 and shutil.which("ardour7-lua"):
        ardour_module_case("VST 2", "LXVST", VST2_ID, vst2_in_ardour)
    if a.vst3 and shutil.which("ardour7-lua"):
        ardour_module_case("VST 3", "VST3", "qz:Delay", vst3_in_ardour)
finally:
    for p in reversed(procs):
        stop(p)
sys.exit(1 if failures else 0)
