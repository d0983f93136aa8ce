#!/usr/bin/env python3
"""The installer in a fresh Wine prefix of either word size. A 64-bit prefix gets the 64-bit
plug-in where 64-bit hosts look and the 32-bit one where 32-bit hosts look, one shared folder
with the store and the help that both plug-ins find through their own registry view, and an
old 32-bit install's presets moved or merged there; the CLAP plug-ins and the VST 3 bundle go
into Common Files\CLAP and \VST3 of each word size. A 32-bit prefix gets the 32-bit plug-ins only.
Reinstalling keeps the user's presets; the uninstaller removes exactly what was added."""
import argparse, os, re, shutil, subprocess, sys

CLSID = r"HKLM\SOFTWARE\Classes\CLSID\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}"
PLUGIN_SECTION = ("[Plug-in]\r\nPluginName=qz:Delay\r\n"
                  "CLSID=SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}\r\n")
ap = argparse.ArgumentParser()
for opt in ("--root", "--dll32", "--chm", "--merge", "--work", "--wordsize"):
    ap.add_argument(opt, required=True)
ap.add_argument("--dll64", help="the 64-bit plug-in (needed in a 64-bit prefix)")
ap.add_argument("--clap32", required=True, help="the 32-bit CLAP plug-in")
ap.add_argument("--clap64", help="the 64-bit CLAP plug-in (needed in a 64-bit prefix)")
ap.add_argument("--vst3", help="the VST 3 bundle the release holds (a stand-in of its layout when not given)")
ap.add_argument("--lookup", help="a Windows program that prints the store and help paths the plug-in finds")
ap.add_argument("--lookup32", help="the same program built for 32-bit Windows (64-bit prefix)")
a = ap.parse_args()
win64 = a.wordsize == "64"
for needed in [a.dll32, a.clap32, a.merge] + ([a.dll64, a.clap64, a.lookup32] if win64 else []):
    if not needed or not os.path.exists(needed):
        print(f"not built: {needed} (build the 32-bit tree first)")
        sys.exit(77)

shutil.rmtree(a.work, ignore_errors=True)
release = os.path.join(a.work, "qzDelay")
pages = "OrvaneqzDelay-help"
install = os.path.join(a.root, "resources", "install")
for arch, dll, clap in (("x86", a.dll32, a.clap32), ("x64", a.dll64, a.clap64)):
    if not dll:
        continue
    os.makedirs(os.path.join(release, arch))
    for f in (dll, clap, a.chm, os.path.join(a.root, "resources", "presets", "qzDelayVST.ini")):
        shutil.copy(f, os.path.join(release, arch))
    shutil.copytree(os.path.join(os.path.dirname(a.chm), pages), os.path.join(release, arch, pages))
for f in ("install.bat", "uninstall.bat", "install.sh", "qzDelay.reg", "README.txt"):
    shutil.copy(os.path.join(install, f), release)
shutil.copy(a.merge, os.path.join(release, "qzpresetmerge.exe"))
bundle = os.path.join(release, "qzDelay.vst3")
if a.vst3:
    shutil.copytree(a.vst3, bundle)
else:  # the bundle's layout, each word size's module in its own folder
    for arch, dll in (("x86-win", a.dll32), ("x86_64-win", a.dll64)):
        if dll:
            os.makedirs(os.path.join(bundle, "Contents", arch))
            shutil.copy(dll, os.path.join(bundle, "Contents", arch, "qzDelay.vst3"))
shutil.copy(os.path.join(a.root, "LICENSE"), os.path.join(release, "LICENSE.txt"))

prefix = os.path.join(a.work, "prefix")
env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win64" if win64 else "win32", WINEDEBUG="-all",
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


def installer(*args):
    r = sh(os.path.join(release, "install.sh"), *args)
    return r, (r.stdout + r.stderr).strip().replace("\n", " | ")


# The prefix named by --prefix alone, through a path that the shell must read quoted, and a
# command line given to the shell as a user pastes it: WINEPREFIX is not set for either.
spaced_prefix = os.path.join(a.work, "the prefix's link")
no_prefix_env = {k: v for k, v in env.items() if k != "WINEPREFIX"}


def by_prefix(*args):
    r = subprocess.run([os.path.join(release, "install.sh"), "--prefix", spaced_prefix, *args],
                       capture_output=True, text=True, env=no_prefix_env, timeout=300)
    return r, (r.stdout + r.stderr).strip().replace("\n", " | ")


def pasted(command):
    r = subprocess.run(["sh", "-c", command], capture_output=True, text=True, env=no_prefix_env, timeout=300)
    return r, (r.stdout + r.stderr).strip().replace("\n", " | ")


def hint(stdout, lead):
    """The command a hint gives after `lead`, as printed."""
    for line in stdout.splitlines():
        if lead in line:
            return line.split(lead, 1)[1].strip()
    return ""


def reg_query(key, value=None, view="32"):
    args = ["wine", "reg", "query", key] + (["/v", value] if value else ["/ve"])
    if win64:
        args.append("/reg:" + view)
    for line in sh(*args).stdout.splitlines():
        parts = line.split("REG_SZ")
        if len(parts) == 2:
            return parts[1].strip()
    return None


def key_exists(view):
    return sh("wine", "reg", "query", CLSID, *(["/reg:" + view] if win64 else [])).returncode == 0


def drive_c(*parts):
    return os.path.join(prefix, "drive_c", *parts)


def word_size(path):
    data = open(path, "rb").read(4096)
    offset = int.from_bytes(data[60:64], "little")
    return {0x14C: 32, 0x8664: 64}.get(int.from_bytes(data[offset + 4:offset + 6], "little"))


def found_paths(lookup, dll):
    r = sh("wine", lookup, dll)
    return {k: v.lower() for k, v in (line.split("=", 1) for line in r.stdout.splitlines() if "=" in line)}


def store_with(*names):
    text = PLUGIN_SECTION
    for n, name in enumerate(names, 1):
        text += f"[Preset{n}]\r\nVersion=3\r\nName={name}\r\nBank=Mine\r\nData=1, 2, {n}\r\n"
    return text.encode()


def preset_names(path):
    return sorted(re.findall(r"^Name=(.*?)\r?$", open(path, encoding="latin-1").read(), re.M))


sh("wineboot", "--init")
common = [drive_c("Program Files", "Common Files")] + ([drive_c("Program Files (x86)", "Common Files")] if win64 else [])
os.symlink(prefix, spaced_prefix)
again = "%s --prefix '%s' --uninstall" % (os.path.join(release, "install.sh"), spaced_prefix.replace("'", "'\\''"))
shared = drive_c("Program Files", "VstPlugins")
folder32 = drive_c("Program Files (x86)", "VstPlugins") if win64 else shared
shared_win = r"C:\Program Files\VstPlugins"
folder32_win = r"C:\Program Files (x86)\VstPlugins" if win64 else shared_win

# Options the script does not know, or that lack their value, install nothing.
for args, what in ((["--bogus"], "an unknown option"), (["--prefix"], "--prefix without a value"),
                   (["--x64"], "--x64 without a value"), (["a", "b"], "two folders")):
    r, out = installer(*args)
    check(r.returncode == 2 and "usage:" in r.stderr and not os.path.exists(shared) and not os.path.exists(drive_c("--bogus")),
          f"{what} gets the usage and installs nothing ({out})")
r, out = installer("--help")
check(r.returncode == 0 and r.stdout.startswith("usage:"), "--help prints the usage")

# A fresh install.
r, out = installer()
check(r.returncode == 0, f"install.sh exits 0 ({out})")
for f in ("qzDelay.dll", "OrvaneqzDelay.chm", "qzDelayVST.ini"):
    check(os.path.isfile(os.path.join(shared, f)), "installed " + f + " into Program Files\\VstPlugins")
check(os.path.isfile(os.path.join(shared, pages, "index.html")) and os.path.isfile(os.path.join(shared, pages, "help.css")),
      "installed the plain help pages beside the help file")
check(word_size(os.path.join(shared, "qzDelay.dll")) == int(a.wordsize),
      f"the {a.wordsize}-bit plug-in is where {a.wordsize}-bit hosts look")
if win64:
    check(word_size(os.path.join(folder32, "qzDelay.dll")) == 32, "the 32-bit plug-in is in Program Files (x86)\\VstPlugins")
    check(sorted(os.listdir(folder32)) == ["qzDelay.dll"], "the 32-bit folder holds the plug-in alone")
    check(reg_query(CLSID, "PluginPath", "64") == shared_win, "PluginPath of the 64-bit view names the shared folder")
    check(reg_query(CLSID + r"\InProcServer32", view="64") == shared_win + r"\qzDelay.dll",
          "InProcServer32 of the 64-bit view names the 64-bit plug-in")
check(reg_query(CLSID, "PluginPath") == shared_win, "PluginPath of the 32-bit view names the shared folder")
check(reg_query(CLSID + r"\InProcServer32") == folder32_win + r"\qzDelay.dll",
      "InProcServer32 of the 32-bit view names the 32-bit plug-in")
bridged = [os.path.realpath(line.split('"')[1]) for line in r.stdout.splitlines()
           if line.strip().startswith('yabridgectl add "')]
for linux in ([shared, folder32] if win64 else [shared]):
    check(os.path.realpath(linux) in bridged, "install.sh prints the bridge command with the real Linux path of " + linux)
check("yabridgectl sync" in r.stdout, "install.sh prints the sync command")

# CLAP and VST 3 where their hosts of each word size look; a CLAP host's other plug-ins stay.
for folder, size in zip(common, [a.wordsize, "32"]):
    clap = os.path.join(folder, "CLAP", "qzDelay.clap")
    vst3 = os.path.join(folder, "VST3", "qzDelay.vst3")
    check(os.path.isfile(clap) and word_size(clap) == int(size), f"the {size}-bit CLAP plug-in is in {folder}\\CLAP")
    check(os.path.isdir(os.path.join(vst3, "Contents")) and sorted(os.listdir(os.path.join(vst3, "Contents"))) ==
          sorted(os.listdir(os.path.join(bundle, "Contents"))), f"the VST 3 bundle is in {folder}\\VST3, whole")
    check(f'CLAP plug-in: "' in r.stdout and f'VST 3 plug-in: "' in r.stdout, "install.sh says where they went")
open(os.path.join(common[0], "CLAP", "other.clap"), "wb").write(b"another maker's")

# Both plug-ins find the one store and help file, each through its own registry view.
lookups = [(a.lookup, shared_win + r"\qzDelay.dll", a.wordsize)]
if win64:
    lookups.append((a.lookup32, folder32_win + r"\qzDelay.dll", "32"))
for lookup, dll, size in lookups:
    if not lookup:
        continue
    found = found_paths(lookup, dll)
    check(found.get("store") == (shared_win + r"\qzDelayVST.ini").lower(),
          f"the {size}-bit plug-in finds the shared store ({found.get('store')})")
    check(found.get("help") == (shared_win + r"\OrvaneqzDelay.chm").lower(),
          f"the {size}-bit plug-in finds the shared help ({found.get('help')})")

# A second install into a folder given with a trailing backslash keeps the user's presets.
with open(os.path.join(shared, "qzDelayVST.ini"), "ab") as f:
    f.write(b"; my presets\r\n")
r, out = installer(shared_win + "\\")
check(r.returncode == 0 and "Keeping your presets" in r.stdout, f"reinstall keeps the user's presets ({out})")
check(open(os.path.join(shared, "qzDelayVST.ini"), "rb").read().endswith(b"; my presets\r\n"), "presets file untouched")
check(reg_query(CLSID, "PluginPath") == shared_win, "no doubled or trailing backslash")

r, out = by_prefix("--uninstall")
check(r.returncode == 0, f"uninstall exits 0 ({out})")
check(not os.path.exists(os.path.join(shared, "qzDelay.dll")) and not os.path.exists(os.path.join(shared, "OrvaneqzDelay.chm"))
      and not os.path.exists(os.path.join(shared, pages)), "uninstall removes the plug-in, the help file and its pages")
check(os.path.isfile(os.path.join(shared, "qzDelayVST.ini")), "uninstall leaves the presets")
for folder in common:
    check(not os.path.exists(os.path.join(folder, "CLAP", "qzDelay.clap")) and
          not os.path.exists(os.path.join(folder, "VST3")), f"uninstall removes the CLAP and VST 3 plug-ins from {folder}")
check(sorted(os.listdir(os.path.join(common[0], "CLAP"))) == ["other.clap"], "and leaves another maker's CLAP plug-in")
if win64:
    check(not os.path.exists(os.path.join(common[1], "CLAP")), "a CLAP folder left empty goes")
remove_presets = hint(r.stdout, "To remove them too:")
check(remove_presets == again + ' --presets "' + shared_win + '"' and "uninstall.bat" not in r.stdout,
      f"the hint is the exact command for the prefix used ({remove_presets})")
# The hint, pasted into a shell that knows no WINEPREFIX, removes the presets and says so.
open(os.path.join(shared, "qzDelayVST.ini.bak"), "wb").write(b"[Preset1]\r\n")
r, out = pasted(remove_presets)
check(r.returncode == 0 and not os.path.exists(shared), f"following the hint removes the presets and the folder ({out})")
check('Removing "' + shared_win + '\\qzDelayVST.ini"' in r.stdout
      and 'Removing "' + shared_win + '\\qzDelayVST.ini.bak"' in r.stdout, f"and names what it removed ({out})")
# With nothing left, the hint names the command that takes a folder, for this prefix too.
r, out = by_prefix("--uninstall")
check(r.returncode == 1 and hint(r.stdout, "Give its folder:") == again + ' "folder"',
      f"nothing installed: the hint is the exact command for the prefix used ({out})")

if win64:
    check(not os.path.exists(folder32), "the 32-bit folder, left empty, is removed")
check(not key_exists("32") and not (win64 and key_exists("64")), "uninstall removes the registry keys")

if win64:
    # An existing user's 32-bit install: its presets come along into the shared folder.
    os.makedirs(folder32)
    old = os.path.join(folder32, "qzDelayVST.ini")
    open(old, "wb").write(store_with("Old one", "Old two"))
    sh("wine", "reg", "add", CLSID, "/v", "PluginPath", "/t", "REG_SZ", "/d", folder32_win, "/f", "/reg:32")
    r, out = installer()
    check(r.returncode == 0 and "Moved your presets" in r.stdout, f"an old 32-bit store is moved ({out})")
    check(not os.path.exists(old) and preset_names(os.path.join(shared, "qzDelayVST.ini")) == ["Old one", "Old two"],
          "the store moved whole into the shared folder")

    # Both folders hold a store: merged, with a backup of each; a backup the plug-in kept of a
    # damaged store is not overwritten.
    open(os.path.join(shared, "qzDelayVST.ini.bak"), "wb").write(store_with("Damaged once"))
    open(old, "wb").write(store_with("Old one", "Only in the 32-bit one"))
    sh("wine", "reg", "add", CLSID, "/v", "PluginPath", "/t", "REG_SZ", "/d", folder32_win, "/f", "/reg:32")
    r, out = installer()
    check(r.returncode == 0 and "Presets merged" in r.stdout, f"two stores are merged ({out})")
    check(preset_names(os.path.join(shared, "qzDelayVST.ini")) == ["Old one", "Old two", "Only in the 32-bit one"],
          "the merged store holds each preset once")
    check(preset_names(os.path.join(shared, "qzDelayVST.ini.bak2")) == ["Old one", "Old two"]
          and preset_names(old + ".bak") == ["Old one", "Only in the 32-bit one"], "both stores were backed up first")
    check(preset_names(os.path.join(shared, "qzDelayVST.ini.bak")) == ["Damaged once"], "an earlier backup is kept")
    check(not os.path.exists(old), "the merged store leaves the 32-bit folder")
    # What the plug-in leaves beside its store: the lock file, and the new store of a save killed.
    for left in ("qzDelayVST.ini.lock", "qzDelayVST.ini.1234.1.new"):
        open(os.path.join(shared, left), "wb").close()
    r, out = installer("--uninstall", "--presets")
    check(r.returncode == 0 and not os.path.exists(shared), f"uninstall --presets leaves no shared folder ({out})")
    check(not os.path.exists(folder32), "and no 32-bit folder: its backup goes with the presets")

    # Folders of the user's choice, one for each word size; the same folder for both is refused.
    r, out = installer("--x64", r"C:\Audio\VST64", "--x86", r"C:\Audio\VST32")
    check(r.returncode == 0 and word_size(drive_c("Audio", "VST64", "qzDelay.dll")) == 64
          and word_size(drive_c("Audio", "VST32", "qzDelay.dll")) == 32, f"install into folders the user picks ({out})")
    r, out = installer("--uninstall")
    check(r.returncode == 0 and not os.path.exists(drive_c("Audio", "VST32")), f"and remove them ({out})")
    r, out = installer("--x64", r"C:\Audio\Both", "--x86", r"C:\Audio\Both")
    check(r.returncode == 2 and not os.path.exists(drive_c("Audio", "Both", "qzDelay.dll")),
          f"one folder for both word sizes is refused ({out})")
    r, out = installer("--uninstall", "--presets", r"C:\Audio\VST64")
    check(r.returncode == 0 and not os.path.exists(drive_c("Audio", "VST64")), f"uninstall of a folder by hand ({out})")
else:
    r, out = installer(r"C:\Audio\VST")
    check(r.returncode == 0 and os.path.isfile(drive_c("Audio", "VST", "qzDelay.dll")), f"install into a folder the user picks ({out})")
    r, out = installer("--x64", r"C:\Audio\VST64")
    check(r.returncode == 2 and not os.path.exists(drive_c("Audio", "VST64")), f"no 64-bit plug-in in a 32-bit prefix ({out})")
    # What the plug-in keeps of damaged files, its lock file and the new store of a save killed.
    for left in ("qzDelayVST.ini.bak", "qzDelayVST.ini.bak2", "qzDelayVST.ini.lock", "qzDelayVST.ini.1234.1.new"):
        open(drive_c("Audio", "VST", left), "wb").write(b"[Preset1]\r\n")
    r, out = installer("--uninstall", "--presets")
    check(r.returncode == 0 and not os.path.exists(drive_c("Audio", "VST")),
          f"uninstall --presets removes the presets, their backups, the lock file and the folder ({out})")
check(not key_exists("32") and not (win64 and key_exists("64")), "nothing of ours is left in the registry")
sh("wineserver", "-k")
print("install: %d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
