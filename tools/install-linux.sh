#!/usr/bin/env bash
# Installs the native Linux plug-ins where Linux hosts look for them, or removes them again:
# CLAP into ~/.clap, VST 3 into ~/.vst3 (when built), VST 2 into ~/.vst and LV2 into ~/.lv2;
# the CLAP and VST 2 modules each with the folder of their editor's help and factory presets
# beside them (qzDelay-data/; the VST 3 and LV2 bundles hold theirs).
#   tools/install-linux.sh [--from FOLDER] [--home DIR]      install
#   tools/install-linux.sh --uninstall [--home DIR]          remove them
# FOLDER is a build tree or a release's Linux folder (linux-x86_64/, linux-aarch64/); by default
# the release folder of this machine beside the script, else the build tree build/native. DIR
# stands for the home folder (default $HOME). Other plug-ins in those folders are left alone.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
from="$here/linux-$(uname -m)"
[ -d "$from" ] || from="$here/../build/native"
home=$HOME
uninstall=""
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from=${2:?--from takes a folder}; shift 2 ;;
    --home) home=${2:?--home takes a folder}; shift 2 ;;
    --uninstall) uninstall=1; shift ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "install-linux: unknown argument $1" >&2; exit 2 ;;
  esac
done

# What each format installs, where a build tree and a release folder keep it, and where it goes.
#   name | file or bundle | in a build tree | in a release folder | target folder | folder beside
# (a release has one VST 3 bundle for every system, beside the systems' folders)
data=qzDelay-data
formats=(
  "CLAP|qzDelay.clap|clap-plugins|.|$home/.clap|$data"
  "VST 3|qzDelay.vst3|vst3-bundles|..|$home/.vst3|"
  "VST 2|qzDelay.so|vst-plugins|vst|$home/.vst|$data"
  "LV2|qzDelay.lv2|lv2-bundles|.|$home/.lv2|"
)

# A fresh copy beside the old one, then swapped in, so a host never finds half a plug-in.
copy_in() {  # source target-folder name
  rm -rf -- "${2:?}/$3.new"
  cp -r "$1" "$2/$3.new"
  rm -rf -- "${2:?}/$3"
  mv "$2/$3.new" "$2/$3"
}

if [ -n "$uninstall" ]; then
  removed=0
  for entry in "${formats[@]}"; do
    IFS='|' read -r name item _ _ target beside <<<"$entry"
    if [ -e "$target/$item" ]; then
      rm -rf -- "${target:?}/$item"
      [ -z "$beside" ] || rm -rf -- "${target:?}/$beside"
      echo "install-linux: removed the $name plug-in $target/$item"
      removed=$((removed + 1))
      rmdir -- "$target" 2>/dev/null || true  # a folder left empty goes; one with others stays
    fi
  done
  [ "$removed" -gt 0 ] || echo "install-linux: nothing to remove, no qz:Delay plug-in under $home"
  exit 0
fi

installed=0
for entry in "${formats[@]}"; do
  IFS='|' read -r name item tree release target beside <<<"$entry"
  source=""
  for candidate in "$from/$tree/$item" "$from/$release/$item"; do
    [ -e "$candidate" ] && { source=$candidate; break; }
  done
  if [ -z "$source" ]; then
    [ "$name" = "VST 3" ] && continue  # not built in every tree
    echo "install-linux: no $name plug-in ($item) in $from: build it first (cmake --build build/native)" >&2
    exit 1
  fi
  mkdir -p "$target"
  # The editor's folder first: a host that finds the module finds what its editor opens. A
  # build without the Linux editor has none (nor an editor).
  if [ -n "$beside" ] && [ -d "$(dirname "$source")/$beside" ]; then
    copy_in "$(dirname "$source")/$beside" "$target" "$beside"
  fi
  copy_in "$source" "$target" "$item"
  echo "install-linux: installed the $name plug-in $target/$item"
  installed=$((installed + 1))
done
echo "install-linux: $installed plug-ins installed; let your hosts rescan their plug-ins"
