#!/usr/bin/env python3
"""The Linux installer over a build tree, into a home folder of the test's own: CLAP into ~/.clap,
VST 3 into ~/.vst3 (when built), VST 2 into ~/.vst and LV2 into ~/.lv2, each loadable from there
by our hosts, the CLAP, VST 2 and VST 3 modules with their editor's folder (help pages, factory
presets) beside them where the tree has the Linux editor; again over an install; then removed, other
makers' plug-ins left where they are and folders left empty gone."""
import argparse, os, shutil, subprocess, sys, tempfile

ap = argparse.ArgumentParser()
ap.add_argument("--root"); ap.add_argument("--tree"); ap.add_argument("--claphost"); ap.add_argument("--vst2host")
ap.add_argument("--work")
a = ap.parse_args()
os.makedirs(a.work, exist_ok=True)
script = os.path.join(a.root, "tools", "install-linux.sh")
failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=120)


home = tempfile.mkdtemp(prefix="home-", dir=a.work)
os.makedirs(os.path.join(home, ".clap"))
open(os.path.join(home, ".clap", "other.clap"), "w").write("another maker's")
r = run(script, "--from", a.tree, "--home", home)
check(r.returncode == 0, "install-linux.sh installs from the build tree " + r.stdout.replace("\n", " | ") + r.stderr)
clap = os.path.join(home, ".clap", "qzDelay.clap")
vst2 = os.path.join(home, ".vst", "qzDelay.so")
lv2 = os.path.join(home, ".lv2", "qzDelay.lv2")
vst3 = os.path.join(home, ".vst3", "qzDelay.vst3")
check(os.path.isfile(clap) and os.path.isfile(vst2) and
      os.path.isdir(lv2) and sorted(os.listdir(lv2)) == sorted(os.listdir(os.path.join(a.tree, "lv2-bundles", "qzDelay.lv2")))
      and os.path.isfile(os.path.join(lv2, "qzDelay.so")),
      "CLAP into ~/.clap, VST 2 into ~/.vst, the whole LV2 bundle into ~/.lv2")
built_vst3 = os.path.isdir(os.path.join(a.tree, "vst3-bundles", "qzDelay.vst3"))
check(os.path.isdir(vst3) == built_vst3, "VST 3 into ~/.vst3" if built_vst3 else "no VST 3 where none is built")
DATA_FILES = ["help/index.html", "help/presets.html", "help/help.css", "qzDelayVST.ini"]
editor_data = os.path.isdir(os.path.join(a.tree, "clap-plugins", "qzDelay-data"))


def data_beside(folder):
    return all(os.path.isfile(os.path.join(home, folder, "qzDelay-data", f)) for f in DATA_FILES)


def program_beside(folder):
    program = os.path.join(home, folder, "qzDelay-data", "qzpresets")
    return os.path.isfile(program) and os.access(program, os.X_OK)


if editor_data:
    check(data_beside(".clap") and data_beside(".vst"),
          "the editor's help pages and factory presets in qzDelay-data/ beside the CLAP and VST 2 modules")
    check(program_beside(".clap") and program_beside(".vst"),
          "the presets program, runnable, in qzDelay-data/ beside the CLAP and VST 2 modules")
if editor_data and built_vst3:
    modules = os.path.join(".vst3", "qzDelay.vst3", "Contents", os.uname().machine + "-linux")
    check(data_beside(modules), "the editor's folder inside the VST 3 bundle, beside its module")
    check(program_beside(modules), "the presets program, runnable, inside the VST 3 bundle")
r = run(a.claphost, "info", clap)
check(r.returncode == 0 and "name:         qz:Delay" in r.stdout, "the installed CLAP plug-in loads in our CLAP host")
r = run(a.vst2host, "info", vst2)
check(r.returncode == 0 and "uniqueID:     Jx5p" in r.stdout, "the installed VST 2 plug-in loads in our host")
r = run(script, "--from", a.tree, "--home", home)
check(r.returncode == 0 and not any(n.endswith(".new") for d in (".clap", ".vst", ".lv2")
                                    for n in os.listdir(os.path.join(home, d))),
      "installing again replaces them, no half copy left")
r = run(script, "--bogus")
check(r.returncode == 2, "an unknown option installs nothing")
r = run(script, "--uninstall", "--home", home)
check(r.returncode == 0 and not any(os.path.exists(p) for p in (clap, vst2, lv2, vst3)),
      "--uninstall removes every one " + r.stdout.replace("\n", " | "))
check(not os.path.exists(os.path.join(home, ".clap", "qzDelay-data")), "and the editor's folder beside it")
check(os.listdir(os.path.join(home, ".clap")) == ["other.clap"], "another maker's CLAP plug-in stays")
check(not os.path.exists(os.path.join(home, ".vst")) and not os.path.exists(os.path.join(home, ".lv2")),
      "folders left empty go")
r = run(script, "--uninstall", "--home", home)
check(r.returncode == 0 and "nothing to remove" in r.stdout, "a second --uninstall says there is nothing to remove")

# From a release's folder for this machine, as tools/release.sh lays it out, by default.
release = os.path.join(a.work, "release")
shutil.rmtree(release, ignore_errors=True)
system = os.path.join(release, "linux-" + os.uname().machine)
os.makedirs(os.path.join(system, "vst"))
shutil.copy(os.path.join(a.tree, "clap-plugins", "qzDelay.clap"), system)
shutil.copy(os.path.join(a.tree, "vst-plugins", "qzDelay.so"), os.path.join(system, "vst"))
shutil.copytree(os.path.join(a.tree, "lv2-bundles", "qzDelay.lv2"), os.path.join(system, "qzDelay.lv2"))
if editor_data:
    shutil.copytree(os.path.join(a.tree, "clap-plugins", "qzDelay-data"), os.path.join(system, "qzDelay-data"))
    shutil.copytree(os.path.join(a.tree, "vst-plugins", "qzDelay-data"), os.path.join(system, "vst", "qzDelay-data"))
shutil.copy(script, release)
r = run(os.path.join(release, "install-linux.sh"), "--home", home)
check(r.returncode == 0 and os.path.isfile(clap) and os.path.isfile(vst2) and os.path.isdir(lv2),
      "from a release's Linux folder beside the script " + r.stderr)
if editor_data:
    check(data_beside(".clap") and data_beside(".vst"), "the editor's folders too, from the release")
run(os.path.join(release, "install-linux.sh"), "--uninstall", "--home", home)
shutil.rmtree(home, ignore_errors=True)
sys.exit(1 if failures else 0)
