#!/usr/bin/env python3
"""The host harness under Wine: info output, renders in every sample format, and clear errors
(with a non-zero exit, never a crash) for bad files and arguments."""
import argparse, os, re, struct, subprocess, sys

ap = argparse.ArgumentParser()
ap.add_argument("--wine"); ap.add_argument("--host"); ap.add_argument("--dll"); ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
failures = []

def run(*args):
    return subprocess.run([a.wine, a.host, *args], capture_output=True, text=True, timeout=120)

def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond: failures.append(what)

def path(name): return os.path.join(a.work, name)

def wav(name, channels, bits, rate, frames, fmt=1, data=None):
    block = channels * bits // 8
    if data is None:
        data = b"".join(struct.pack("<h", (i * 37) % 3000) if bits == 16 else
                        (struct.pack("<i", i * 100)[:3] if bits == 24 else struct.pack("<f", 0.25))
                        for i in range(frames * channels))
    hdr = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, fmt, channels, rate, rate * block, block, bits) + b"data" + struct.pack("<I", len(data))
    open(path(name), "wb").write(hdr + data)

def read_wav(name):
    b = open(path(name), "rb").read()
    fmt, ch, rate, _, block, bits = struct.unpack("<HHIIHH", b[20:36])
    at = 12
    while b[at:at + 4] != b"data":  # walk the chunks; a float file's format chunk is 18 bytes
        at += 8 + struct.unpack("<I", b[at + 4:at + 8])[0]
    size = struct.unpack("<I", b[at + 4:at + 8])[0]
    assert size == len(b) - at - 8, "data size in the header matches the file"
    return fmt, ch, rate, bits, size // block

info = run("info", a.dll)
check(info.returncode == 0, "info exits 0")
out = info.stdout
for line in ["magic:        VstP", "uniqueID:     Jx5p", "programs:     1", "parameters:   21",
             "inputs:       2", "outputs:      2", "HasEditor CanMono CanReplacing", "program:      [1] Full Reset"]:
    check(line in out, "info shows " + line)
# The release from the DLL's version record, and the word size of the DLL itself.
pe = open(a.dll, "rb").read(4096)
machine = struct.unpack("<H", pe[struct.unpack("<I", pe[60:64])[0] + 4:][:2])[0]
size = {0x14C: 32, 0x8664: 64}.get(machine)
release = re.search(r"^release: +(\d+\.\d+\.\d+) \((\d+)-bit DLL\)$", out, re.M)
check(release is not None and release.group(2) == str(size),
      "info shows the release and the word size (%s)" % (release.group(0) if release else "none"))
rows = [l.split() for l in out.splitlines() if l[:1].isdigit()]
check(len(rows) == 21, "info lists 21 parameters")
check(rows and rows[0][:4] == ["0", "DelayL", "500.0", "ms"], "DelayL row")
check(rows and rows[16][:4] == ["16", "Output", "0.0", "dB"], "Output row")
check(rows and rows[17][:3] == ["17", "UseTempo", "On"], "UseTempo row")

gen = run("gen", path("music.wav"), "--kind", "music", "--seconds", "1", "--rate", "44100")
check(gen.returncode == 0, "gen writes a signal")
for bits, name in [(16, "in16.wav"), (24, "in24.wav")]:
    wav(name, 2, bits, 44100, 1000)
wav("in32.wav", 1, 32, 48000, 700, fmt=3)
for name, bits in [("in16.wav", 16), ("in24.wav", 24), ("in32.wav", 32), ("music.wav", 32)]:
    r = run("render", a.dll, path(name), path("out_" + name), "--block", "random:300", "FeedbkL=0.5", "MixR=step:50")
    check(r.returncode == 0, f"render {name} exits 0 ({r.stderr.strip()})")
    if r.returncode == 0:
        fmt, ch, rate, obits, frames = read_wav("out_" + name)
        check(obits == bits and ch == 2, f"render {name} keeps {bits}-bit and writes stereo")
r = run("render", a.dll, path("in16.wav"), path("o.wav"), "--bits", "32", "--tail", "0.5", "--accumulate")
check(r.returncode == 0 and read_wav("o.wav")[3] == 32 and read_wav("o.wav")[4] == 1000 + 22050,
      "--bits 32 and --tail")

open(path("garbage.wav"), "wb").write(os.urandom(3000))
open(path("empty.wav"), "wb").write(b"")
wav("alaw.wav", 2, 8, 8000, 10, fmt=6, data=b"\0" * 20)
wav("six.wav", 6, 16, 44100, 10)
wav("trunc.wav", 2, 16, 44100, 100)
open(path("trunc.wav"), "r+b").truncate(60)
bad = {
    "garbage.wav": "not a RIFF/WAVE file", "empty.wav": "not a RIFF/WAVE file",
    "alaw.wav": "unsupported sample format", "six.wav": "one or two channels",
    "missing.wav": "cannot open",
}
for name, message in bad.items():
    r = run("render", a.dll, path(name), path("x.wav"))
    check(r.returncode == 2 and message in r.stderr, f"{name}: exit 2 with '{message}' ({r.stderr.strip()})")
r = run("render", a.dll, path("trunc.wav"), path("t.wav"))
check(r.returncode == 0 and read_wav("t.wav")[4] == 4, "a truncated data chunk renders its whole frames")
for args, message in [(["NoSuch=0.5"], "no parameter named"), (["FeedbkL=1.5"], "number from 0 to 1"),
                      (["FeedbkL=step:101"], "step outside 0..100"), (["--block", "0"], "block size"),
                      (["--frobnicate"], "unknown option")]:
    r = run("render", a.dll, path("in16.wav"), path("x.wav"), *args)
    check(r.returncode == 2 and message in r.stderr, f"{args}: '{message}'")
r = run("info", path("garbage.wav"))
check(r.returncode == 3 and "cannot load" in r.stderr, "a file that is no DLL cannot be loaded")

print(f"harness: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
