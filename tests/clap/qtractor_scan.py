#!/usr/bin/env python3
"""Qtractor's plug-in scanner, the program Qtractor runs over every plug-in file it finds, lists the
CLAP plug-in: its name, two audio inputs and outputs, the 22 parameters."""
import argparse, os, subprocess, sys

SCANNER = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan"
ap = argparse.ArgumentParser()
ap.add_argument("--plugin")
a = ap.parse_args()
if not os.path.exists(SCANNER):
    print("Qtractor's scanner is not installed")
    sys.exit(77)
plugin = os.path.abspath(a.plugin)
r = subprocess.run([SCANNER], input=f"CLAP:{plugin}\n", capture_output=True, text=True, timeout=60)
fields = r.stdout.strip().split("|")
ok = r.returncode == 0 and len(fields) > 6 and fields[:3] == ["CLAP", "qz:Delay", "2:2"] and fields[4] == "22:0" \
    and fields[6] == plugin
print(("ok   " if ok else "FAIL ") + f"Qtractor's scanner lists qz:Delay, 2 audio in and out, 22 parameters: {r.stdout.strip()}"
      + ("" if ok else " " + r.stderr))
sys.exit(0 if ok else 1)
