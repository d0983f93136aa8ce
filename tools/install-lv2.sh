#!/usr/bin/env bash
# Installs the LV2 bundle qzDelay.lv2 for Linux hosts (Ardour, Carla, Qtractor, Zrythm, Reaper,
# LMMS, jalv), or removes it again.
#   tools/install-lv2.sh [--bundle DIR] [FOLDER]              copy into FOLDER (default ~/.lv2)
#   tools/install-lv2.sh --uninstall [FOLDER]                 remove qzDelay.lv2 from FOLDER
# The bundle defaults to the release build's, build/native/lv2-bundles/qzDelay.lv2.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bundle="$root/build/native/lv2-bundles/qzDelay.lv2"
uninstall=""
folder=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bundle) bundle=${2:?--bundle takes a folder}; shift 2 ;;
    --uninstall) uninstall=1; shift ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    -*) echo "install-lv2: unknown option $1" >&2; exit 2 ;;
    *) folder=$1; shift ;;
  esac
done
folder=${folder:-$HOME/.lv2}
target="$folder/qzDelay.lv2"

if [ -n "$uninstall" ]; then
  if [ -d "$target" ]; then
    rm -rf -- "$target"
    echo "install-lv2: removed $target"
  else
    echo "install-lv2: nothing to remove, $target does not exist"
  fi
  exit 0
fi

files=(manifest.ttl qzDelay.ttl presets.ttl qzDelay.so)
# A bundle with the editor (its manifest names the UI) brings the UI's files too.
if grep -qs qzDelay_ui.so "$bundle/manifest.ttl"; then files+=(qzDelay_ui.so qzDelayVST.ini help/index.html); fi
for f in "${files[@]}"; do
  if [ ! -f "$bundle/$f" ]; then
    echo "install-lv2: $bundle/$f is missing: build the bundle first (cmake --build build/native)" >&2
    exit 1
  fi
done
mkdir -p "$folder"
# A fresh copy beside the old one, then swapped in, so a host never finds half a bundle.
rm -rf -- "$target.new"
cp -r "$bundle" "$target.new"
rm -rf -- "$target"
mv "$target.new" "$target"
echo "install-lv2: installed $target"
