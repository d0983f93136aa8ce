#!/usr/bin/env python3
"""The installer in a fresh Wine prefix: it copies the files into the folder hosts scan, writes
exactly the two registry values the plug-in reads, keeps a user's presets on reinstall, and the
uninstaller removes what it added and leaves the presets unless asked."""
import argparse, os, shutil, subprocess, sys

CLSID = r"HKLM\SOFTWARE\Classes\CLSID\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}"
ap = argparse.ArgumentParser()
for opt in ("--root", "--dll", "--chm", "--work"):
    ap.add_argument(opt, required=True)
ap.add_argument("--lookup", help="a Windows program that prints the store and help paths the plug-in finds")
a = ap.parse_args()

shutil.rmtree(a.work, ignore_errors=True)
release = os.path.join(a.work, "qzDelay")
os.makedirs(release)
install = os.path.join(a.root, "resources", "install")
for f in ("install.bat", "uninstall.bat", "install.sh", "qzDelay.reg", "README.txt", "LICENSE.txt"):
    shutil.copy(os.path.join(install, f), release)
shutil.copy(a.dll, release)
shutil.copy(a.chm, release)
pages = "OrvaneqzDelay-help"
shutil.copytree(os.path.join(os.path.dirname(a.chm), pages), os.path.join(release, pages))
shutil.copy(os.path.join(a.root, "resources", "presets", "qzDelayVST.ini"), release)

env = dict(os.environ, WINEPREFIX=os.path.join(a.work, "prefix"), WINEARCH="win32", WINEDEBUG="-all",
           WINEDLLOVERRIDES="mscoree,mshtml=")
# Installing needs no windows: keep this prefix's server off the desktop the other tests drive.
env.pop("DISPLAY", None)
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def sh(*args):
    return subprocess.run(list(args), capture_output=True, text=True, env=env, timeout=300)


def reg_query(key, value=None):
    args = ["wine", "reg", "query", key] + (["/v", value] if value else ["/ve"])
    r = sh(*args)
    for line in r.stdout.splitlines():
        parts = line.split("REG_SZ")
        if len(parts) == 2:
            return parts[1].strip()
    return None


sh("wineboot", "--init")
vst = os.path.join(env["WINEPREFIX"], "drive_c", "Program Files", "VstPlugins")


r = sh(os.path.join(release, "install.sh"))
check(r.returncode == 0, "install.sh exits 0 (%s)" % (r.stdout + r.stderr).strip().replace("\n", " | "))
for f in ("qzDelay.dll", "OrvaneqzDelay.chm", "qzDelayVST.ini"):
    check(os.path.isfile(os.path.join(vst, f)), "installed " + f + " into Program Files\\VstPlugins")
check(os.path.isfile(os.path.join(vst, pages, "index.html")) and os.path.isfile(os.path.join(vst, pages, "help.css")),
      "installed the plain help pages beside the help file")
check(reg_query(CLSID, "PluginPath") == r"C:\Program Files\VstPlugins", "PluginPath names the folder")
check(reg_query(CLSID + r"\InProcServer32") == r"C:\Program Files\VstPlugins\qzDelay.dll",
      "InProcServer32 names the DLL")

if a.lookup:
    r = sh("wine", a.lookup, r"C:\Program Files\VstPlugins\qzDelay.dll")
    found = dict(line.split("=", 1) for line in r.stdout.splitlines() if "=" in line)
    check(found.get("store", "").lower() == r"c:\program files\vstplugins\qzdelayvst.ini",
          "the plug-in finds its store file through the registry (%s)" % found.get("store"))
    check(found.get("help", "").lower() == r"c:\program files\vstplugins\orvaneqzdelay.chm",
          "the plug-in finds its help file through the registry (%s)" % found.get("help"))

# A second install into a folder given with a trailing backslash keeps the user's presets.
with open(os.path.join(vst, "qzDelayVST.ini"), "ab") as f:
    f.write(b"; my presets\r\n")
r = sh(os.path.join(release, "install.sh"), "C:\\Program Files\\VstPlugins\\")
check(r.returncode == 0 and "Keeping your presets" in r.stdout, "reinstall keeps the user's presets")
check(open(os.path.join(vst, "qzDelayVST.ini"), "rb").read().endswith(b"; my presets\r\n"), "presets file untouched")
check(reg_query(CLSID, "PluginPath") == r"C:\Program Files\VstPlugins", "no doubled or trailing backslash")

r = sh(os.path.join(release, "install.sh"), "--uninstall")
check(r.returncode == 0, "uninstall exits 0")
check(not os.path.exists(os.path.join(vst, "qzDelay.dll")) and not os.path.exists(os.path.join(vst, "OrvaneqzDelay.chm"))
      and not os.path.exists(os.path.join(vst, pages)), "uninstall removes the DLL and the help")
check(os.path.isfile(os.path.join(vst, "qzDelayVST.ini")), "uninstall leaves the presets")
check(reg_query(CLSID, "PluginPath") is None and sh("wine", "reg", "query", CLSID).returncode != 0,
      "uninstall removes the registry key")

r = sh(os.path.join(release, "install.sh"), "C:\\Audio\\VST")
check(r.returncode == 0 and os.path.isfile(os.path.join(env["WINEPREFIX"], "drive_c", "Audio", "VST", "qzDelay.dll")),
      "install into a folder the user picks")
audio = os.path.join(env["WINEPREFIX"], "drive_c", "Audio", "VST")
for backup in ("qzDelayVST.ini.bak", "qzDelayVST.ini.bak2"):  # what the plug-in keeps of damaged files
    open(os.path.join(audio, backup), "wb").write(b"[Preset1]\r\n")
r = sh(os.path.join(release, "install.sh"), "--uninstall", "--presets")
check(r.returncode == 0 and not [f for f in os.listdir(audio) if f.lower().startswith("qzdelayvst.ini")],
      "uninstall --presets removes the presets and their backups too (%s)" % os.listdir(audio))
check(sh("wine", "reg", "query", CLSID).returncode != 0, "nothing of ours is left in the registry")
sh("wineserver", "-k")
print("install: %d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
