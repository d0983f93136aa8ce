#!/bin/sh
# Installs qz:Delay into a Wine prefix, for Linux hosts that load Windows plug-ins through a
# bridge such as yabridge, or for Windows hosts running under Wine.
#   ./install.sh [--prefix WINEPREFIX] [--uninstall [--presets]] [WINDOWS-FOLDER]
# Without a folder the plug-in goes where Windows hosts look (see install.bat).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
script=install.bat
args=""
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) export WINEPREFIX="$2"; shift 2 ;;
    --uninstall) script=uninstall.bat; shift ;;
    --presets) args="$args /presets"; shift ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) folder="$1"; shift ;;
  esac
done
command -v wine >/dev/null 2>&1 || { echo "install.sh: wine is not installed" >&2; exit 1; }
export WINEDEBUG=${WINEDEBUG:--all}
bat=$(winepath -w "$here/$script")
# shellcheck disable=SC2086
wine cmd /c "$bat" ${folder:+"$folder"} $args
status=$?
if [ "$script" = install.bat ] && [ $status -eq 0 ] && command -v yabridgectl >/dev/null 2>&1; then
  echo "To load qz:Delay in a Linux host through yabridge: yabridgectl add \"<that folder as a Linux path>\" && yabridgectl sync"
fi
exit $status
