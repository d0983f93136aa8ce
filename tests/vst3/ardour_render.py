#!/usr/bin/env python3
"""Ardour 7 loads the Linux VST 3 bundle from ~/.vst3: its scanner lists the plug-in, and its
headless Lua session renders through it bit for bit what our own host renders. The session's
track plays a fixed test signal (a Lua DSP of our own that writes it by transport position, so
that our host gets the same samples from a file), then qz:Delay with its parameters set as
Ardour sets them (plain values); the master bus is exported as 32-bit float. Each case runs
after the plug-in is deactivated and activated again, so that it starts with empty lines."""
import argparse, os, shutil, struct, subprocess, sys, tempfile

ap = argparse.ArgumentParser()
ap.add_argument("--bundle", help="the build's qzDelay.vst3")
ap.add_argument("--host", help="qzvst3host of the same build")
ap.add_argument("--work")
a = ap.parse_args()
if not shutil.which("ardour7-lua") or not os.path.exists("/usr/lib/ardour7/ardour-vst3-scanner"):
    print("Ardour 7 is not installed")
    sys.exit(77)
os.makedirs(a.work, exist_ok=True)
home = tempfile.mkdtemp(prefix="ardour-", dir=a.work)
config = os.path.join(home, ".config")
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config)
failures = 0
RATE, FRAMES = 44100, 88200
EXPORT_PRESET = "5a0c3f2e-6a1d-4e57-9d1b-7b2f0e9c4d11"
FLOAT_FORMAT = "20b4ab09-6452-4cb3-bd66-b921cdbd2942"  # Ardour's "BWAV 32float Export"


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok


def run(cmd, extra_env=None):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300, env=dict(env, **(extra_env or {})))
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), r.stdout[-3000:], r.stderr[-3000:])
        sys.exit(1)
    return r.stdout


# Installed where Linux VST 3 hosts look.
shutil.copytree(a.bundle, os.path.join(home, ".vst3", "qzDelay.vst3"))
scan = run(["/usr/lib/ardour7/ardour-vst3-scanner", "-v", "-f", os.path.join(home, ".vst3", "qzDelay.vst3")],
           {"LD_LIBRARY_PATH": "/usr/lib/ardour7"})
check('name="qz:Delay"' in scan and 'uid="8EA26245A4A347D3B0A03EC1BC1E3F62"' in scan and
      'category="Fx|Delay"' in scan and 'n_inputs="2" n_outputs="2"' in scan,
      "Ardour's scanner lists qz:Delay, our class, stereo in and out")

# The test signal: a fixed sequence in [-0.5, 0.5) by frame, exact in 32-bit floats.
def sample(frame, channel):
    return (((frame * 1103515245 + 12345 + channel * 7919) % 65536) - 32768) / 65536


scripts = os.path.join(config, "ardour7", "scripts")
os.makedirs(scripts)
with open(os.path.join(scripts, "qz_test_signal.lua"), "w") as f:
    f.write("""ardour { ["type"] = "dsp", name = "qz test signal", category = "Utility", license = "MIT",
  author = "qz:Delay tests", description = [[A fixed signal by transport position]] }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_run (ins, outs, n_samples)
  local rolling = Session:transport_rolling ()
  local start = Session:transport_sample ()
  for c = 1, 2 do
    local out = outs[c]:array ()
    for i = 1, n_samples do
      local k = start + i - 1
      out[i] = rolling and (((k * 1103515245 + 12345 + c * 7919) % 65536) - 32768) / 65536 or 0
    end
  end
end
""")
exports = os.path.join(home, "exports")
os.makedirs(os.path.join(config, "ardour7", "export"))
for n in range(3):
    os.makedirs(os.path.join(exports, f"case{n}"))
with open(os.path.join(config, "ardour7", "export", "qz-float.preset"), "w") as f:
    f.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="{EXPORT_PRESET}" name="qz float">
  <ExportFormat id="{FLOAT_FORMAT}"/>
  <ExportFilename>
    <Folder relative="0" path="{exports}"/>
    <Field name="label" enabled="1" value="render"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
""")

# name: (tempo, Ardour's plain values by parameter index, our host's settings as steps)
cases = {
    "defaults, the host tempo 120": (120, {}, []),
    "every section, tempo off": (120, {2: 60, 8: 35, 17: 0, 5: 333.3, 12: 101, 14: 240, 11: 45, 16: -3.5,
                                       13: 0.71, 7: 20, 0: 87.5, 10: 77},
                                 ["FeedbkL=step:60", "XfeedR=step:35", "UseTempo=step:0", "DelayR=step:3333",
                                  "LowFreq=step:101", "HighFreq=step:240", "DiffAmnt=step:45", "Output=step:-35",
                                  "LowQ=step:71", "FeedbkR=step:20", "DelayL=step:875", "DiffTime=step:77"]),
    "the host tempo 133.3, factors 3/4 and 1/2": (133.3, {1: 11, 6: 9, 2: 55},
                                                  ["FactorL=step:11", "FactorR=step:9", "FeedbkL=step:55"]),
}
lua = [f"""AudioEngine:set_backend("None (Dummy)", "", "")
create_session("{os.path.join(home, 'session')}", "render", {RATE})
local track = Session:new_audio_track(2, 2, nil, 1, "t", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local signal = ARDOUR.LuaAPI.new_luaproc(Session, "qz test signal")
assert(not signal:isnil(), "no test signal")
track:add_processor_by_index(signal, 0, nil, true)
local delay = ARDOUR.LuaAPI.new_plugin(Session, "qz:Delay", ARDOUR.PluginType.VST3, "")
assert(not delay:isnil(), "Ardour finds no qz:Delay")
track:add_processor_by_index(delay, 1, nil, true)
"""]
for n, (name, (tempo, plain, _)) in enumerate(cases.items()):
    lua.append(f"""local map = Temporal.TempoMap.fetch_writable()
map:set_tempo(Temporal.Tempo({tempo}, {tempo}, 4), Temporal.timepos_t(0))
Temporal.TempoMap.update(map)
ARDOUR.LuaAPI.reset_processor_to_default(delay)
""")
    for index, value in plain.items():
        lua.append(f"ARDOUR.LuaAPI.set_processor_param(delay, {index}, {value})\n")
    lua.append(f"""delay:deactivate()
delay:activate()
local export = Session:simple_export()
assert(export:set_preset("{EXPORT_PRESET}"), "no export preset")
export:set_range(0, {FRAMES})
export:set_folder("{os.path.join(exports, f'case{n}')}")
assert(export:run_export(), "export failed")
""")
lua.append("close_session()\n")
script = os.path.join(home, "render.lua")
open(script, "w").write("".join(lua))
run(["ardour7-lua", script])


def data(path):
    b = open(path, "rb").read()
    i = 12
    while i < len(b):
        tag, size = b[i:i + 4], struct.unpack("<I", b[i + 4:i + 8])[0]
        if tag == b"data":
            return b[i + 8:i + 8 + size]
        i += 8 + size + (size & 1)
    return b""


def first_difference(x, y):
    if len(x) != len(y):
        return f"lengths {len(x)} and {len(y)} bytes"
    for k in range(0, len(x), 4):
        if x[k:k + 4] != y[k:k + 4]:
            return f"first difference at frame {k // 8} {'right' if k % 8 else 'left'}"
    return ""


signal = b"".join(struct.pack("<ff", sample(k, 1), sample(k, 2)) for k in range(FRAMES))
fmt = struct.pack("<HHIIHH", 3, 2, RATE, RATE * 8, 8, 32)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(signal)) + signal
in_wav = os.path.join(home, "in.wav")
open(in_wav, "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
for n, (name, (tempo, _, steps)) in enumerate(cases.items()):
    ours = os.path.join(home, f"ours{n}.wav")
    run([a.host, "render", a.bundle, in_wav, ours, "--quiet", "--tempo", str(tempo)] + steps)
    exported = os.path.join(exports, f"case{n}", "render.wav")
    if not os.path.exists(exported):
        check(False, f"Ardour, {name}: no export")
        continue
    diff = first_difference(data(ours), data(exported))
    check(not diff, f"Ardour renders as our host, {name}: {diff or 'identical'}")
if not failures:
    shutil.rmtree(home, ignore_errors=True)
sys.exit(1 if failures else 0)
