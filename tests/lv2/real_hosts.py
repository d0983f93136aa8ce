#!/usr/bin/env python3
"""Debian's LV2 hosts run the installed bundle: lv2apply renders a file equal to our renderer's,
and jalv, on a JACK server with the dummy driver, passes a metronome's clicks through the delay,
recorded by jack_rec: the output is the input exactly 250 ms later. Also the install script's
install and removal."""
import argparse, os, shutil, struct, subprocess, sys, tempfile, time

ap = argparse.ArgumentParser()
ap.add_argument("--bundle"); ap.add_argument("--install"); ap.add_argument("--render"); ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
failures = 0
URI = "urn:orvane:qzDelay"


def path(name): return os.path.join(a.work, name)


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok


def run(cmd, env=None):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=120, env=env)
    if r.returncode != 0:
        print("FAIL", " ".join(cmd), r.stdout, r.stderr)
        sys.exit(1)
    return r.stdout


def wav_data(name):
    b = open(path(name), "rb").read()
    fmt, channels = struct.unpack("<HH", b[20:24])
    i = 12
    while b[i:i + 4] != b"data":
        i += 8 + struct.unpack("<I", b[i + 4:i + 8])[0]
    n = struct.unpack("<I", b[i + 4:i + 8])[0]
    return fmt, channels, b[i + 8:i + 8 + n]


# Installed into a folder of our own, as into ~/.lv2.
lv2_home = tempfile.mkdtemp(prefix="qz-lv2-", dir=a.work)
run([a.install, "--bundle", a.bundle, lv2_home])
installed = os.path.join(lv2_home, "qzDelay.lv2")
# The presets program (the Linux editor's dialogs) sits beside the UI module, runnable.
check(sorted(os.listdir(installed)) == ["help", "manifest.ttl", "presets.ttl", "qzDelay.so", "qzDelay.ttl",
                                       "qzDelayVST.ini", "qzDelay_ui.so", "qzpresets"]
      and "index.html" in os.listdir(os.path.join(installed, "help"))
      and os.access(os.path.join(installed, "qzpresets"), os.X_OK),
      "install-lv2.sh copies the bundle: plug-in, UI, presets program, presets and help pages")
env = dict(os.environ, LV2_PATH=lv2_home)

# lv2apply: controls by symbol in the ports' units; the result equals the renderer's.
run([a.render, "gen", path("in.wav"), "--kind", "music", "--seconds", "2", "--rate", "44100"])
controls = [("feedbkl", "60"), ("xfeedr", "35"), ("usetempo", "0"), ("delayr", "333.3"), ("lowfreq", "200"),
            ("highfreq", "5024"), ("diffamnt", "45"), ("output", "-3.5")]
steps = ["FeedbkL=step:60", "XfeedR=step:35", "UseTempo=step:0", "DelayR=step:3333", "LowFreq=step:101",
         "HighFreq=step:240", "DiffAmnt=step:45", "Output=step:-35"]
cmd = ["lv2apply", "-i", path("in.wav"), "-o", path("lv2apply.wav")]
for sym, value in controls:
    cmd += ["-c", sym, value]
run(cmd + [URI], env)
run([a.render, "render", path("in.wav"), path("native.wav"), "--quiet"] + steps)
check(wav_data("lv2apply.wav")[2] == wav_data("native.wav")[2], "lv2apply renders the same samples as our renderer")

# jalv on a private JACK server with the dummy driver (no sound card).
server = f"qzlv2-{os.getpid()}"
jenv = dict(env, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1")
procs = []


def start(cmd, **kw):
    p = subprocess.Popen(cmd, env=jenv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)
    procs.append(p)
    return p


def wait_for_port(name, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        r = subprocess.run(["jack_lsp"], env=jenv, capture_output=True, text=True)
        if name in r.stdout.split():
            return True
        time.sleep(0.2)
    return False


try:
    start(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"])
    ok = wait_for_port("system:playback_1")
    start(["jack_metro", "-n", "metro", "-b", "100", "-f", "1000", "-A", "0.5", "-D", "20"])
    # Dry signal muted, no feedback or cross-feed: the left output is the left input 250 ms later.
    jalv = start(["jalv", "-n", "qzdelay", "-c", "usetempo=0", "-c", "delayl=250", "-c", "mixl=100", "-c",
                  "muteinpt=1", "-c", "feedbkl=0", "-c", "xfeedl=0", "-c", "xfeedr=0", "-c", "feedbkr=0", URI],
                 stdin=subprocess.PIPE)
    ok = ok and wait_for_port("metro:100_bpm") and wait_for_port("qzdelay:out_l")
    check(ok, "jackd (dummy driver), jack_metro and jalv with qz:Delay start")
    if ok:
        run(["jack_connect", "metro:100_bpm", "qzdelay:in_l"], jenv)
        time.sleep(0.5)
        run(["jack_rec", "-f", path("jalv.wav"), "-d", "2", "-b", "32", "metro:100_bpm", "qzdelay:out_l",
             "qzdelay:out_r"], jenv)
        fmt, channels, data = wav_data("jalv.wav")
        v = struct.unpack(f"<{len(data) // 4}i", data)
        clicks, left, right = v[0::3], v[1::3], v[2::3]
        lag = 12000
        # Every recorded frame of the output equals the click track 250 ms before it.
        same = all(left[k] == clicks[k - lag] for k in range(lag, len(left)))
        heard = max(abs(x) for x in left[lag:]) > 2 ** 29
        check(channels == 3 and same and heard and not any(right),
              f"jalv: the clicks come out left exactly 250 ms later, the right output silent "
              f"({len(left)} frames)")
finally:
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()

run([a.install, "--uninstall", lv2_home])
check(not os.path.exists(installed), "install-lv2.sh --uninstall removes it")
shutil.rmtree(lv2_home, ignore_errors=True)
sys.exit(1 if failures else 0)
