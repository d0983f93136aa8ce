#!/usr/bin/env python3
"""Ardour 7 lists every labelled choice of the bundle's ports: its headless Lua session loads the
plug-in and reads each control's scale points as Ardour keeps them (a host that sorts labels as
numbers once merged the factor "1" with "1/2" and lost three of twenty), against the bundle's
own Turtle."""
import argparse, os, re, shutil, subprocess, sys, tempfile

ap = argparse.ArgumentParser()
ap.add_argument("--bundle-path", help="the folder holding qzDelay.lv2")
ap.add_argument("--work")
a = ap.parse_args()
if not shutil.which("ardour7-lua"):
    print("ardour7-lua is not installed")
    sys.exit(77)
os.makedirs(a.work, exist_ok=True)
home = tempfile.mkdtemp(prefix="ardour-", dir=a.work)
script = os.path.join(home, "points.lua")
with open(script, "w") as f:
    f.write("""
AudioEngine:set_backend("None (Dummy)", "", "")
create_session("%s", "points", 48000)
local proc = ARDOUR.LuaAPI.new_plugin(Session, "urn:orvane:qzDelay", ARDOUR.PluginType.LV2, "")
assert(not proc:isnil(), "qz:Delay not found")
local plugin = proc:to_insert():plugin(0)
for i = 0, plugin:parameter_count() - 1 do
  local _, pd = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  local labels = {}
  for k, v in pairs(ARDOUR.LuaAPI.desc_scale_points(pd[2])) do labels[#labels + 1] = k end
  table.sort(labels)
  print("port " .. plugin:parameter_label(i) .. " " .. #labels .. " " .. table.concat(labels, "|"))
end
close_session()
""" % os.path.join(home, "session"))
env = dict(os.environ, LV2_PATH=os.path.abspath(a.bundle_path), HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
r = subprocess.run(["ardour7-lua", script], capture_output=True, text=True, timeout=120, env=env)
shown = {}
for line in r.stdout.splitlines():
    m = re.match(r"port (\S+) (\d+) (.*)$", line)
    if m:
        shown[m.group(1)] = sorted(m.group(3).split("|")) if int(m.group(2)) else []
if not shown:
    print("FAIL ardour7-lua listed no ports", r.stdout[-2000:], r.stderr[-2000:])
    sys.exit(1)

# The labels the bundle declares, port by port.
ttl = open(os.path.join(a.bundle_path, "qzDelay.lv2", "qzDelay.ttl")).read()
failures = 0
for port in re.findall(r"\[\s*a lv2:ControlPort, lv2:InputPort ;.*?\n    \]", ttl, re.S):
    name = re.search(r'lv2:name "([^"]+)"', port).group(1)
    declared = sorted(re.findall(r'rdfs:label "([^"]+)"', port))
    ok = shown.get(name) == declared
    if declared or not ok:
        print(("ok   " if ok else "FAIL ") + f"{name}: Ardour lists {len(shown.get(name, []))} of the "
              f"{len(declared)} choices" + ("" if ok else f": {shown.get(name)} against {declared}"))
    failures += not ok
factors = shown.get("FactorL", [])
if len(factors) != 20 or "1/1" not in factors:
    print(f"FAIL the factor menus hold {len(factors)} choices, the default 1/1 " +
          ("among them" if "1/1" in factors else "missing"))
    failures += 1
shutil.rmtree(home, ignore_errors=True)
sys.exit(1 if failures else 0)
