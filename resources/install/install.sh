#!/bin/sh
# Installs qz:Delay into a Wine prefix, for Linux hosts that load Windows plug-ins through a
# bridge such as yabridge, or for Windows hosts running under Wine. A 64-bit prefix (Wine's
# default) gets both plug-ins, each where hosts of its word size look; a 32-bit prefix only the
# 32-bit one. install.bat does the work; see it for the folders.
usage() {
  cat <<'TEXT'
usage: ./install.sh [--prefix WINEPREFIX] [--x64 FOLDER] [--x86 FOLDER] [FOLDER]
       ./install.sh [--prefix WINEPREFIX] --uninstall [--presets]
  --prefix DIR    the Wine prefix (default: $WINEPREFIX, else ~/.wine)
  --x64 FOLDER    Windows folder for the 64-bit plug-in, its presets and help
  --x86 FOLDER    Windows folder for the 32-bit plug-in
  FOLDER          the 64-bit folder in a 64-bit prefix, the plug-in's folder in a 32-bit one
  --uninstall     remove what the installer added (--presets: your presets too)
TEXT
}
fail_usage() {
  echo "install.sh: $1" >&2
  usage >&2
  exit 2
}
# A word as the shell reads it back: quoted where it holds anything but plain characters.
shell_word() {
  case "$1" in
    ""|*[!A-Za-z0-9_./:=+-]*) printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")" ;;
    *) printf '%s' "$1" ;;
  esac
}
set -eu
here=$(cd "$(dirname "$0")" && pwd)
script=install.bat
x64=""
x86=""
folder=""
presets=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix|--x64|--x86)
      [ $# -ge 2 ] && [ -n "$2" ] || fail_usage "$1 needs a value"
      case "$1" in
        --prefix) export WINEPREFIX="$2" ;;
        --x64) x64="$2" ;;
        --x86) x86="$2" ;;
      esac
      shift 2 ;;
    --uninstall) script=uninstall.bat; shift ;;
    --presets) presets=1; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) fail_usage "unknown option $1" ;;
    *)
      [ -z "$folder" ] || fail_usage "one folder only (use --x64 and --x86 for two)"
      folder="$1"; shift ;;
  esac
done
if [ "$script" = uninstall.bat ]; then
  [ -z "$x64$x86" ] || fail_usage "--x64 and --x86 are for installing"
  # The uninstaller's hints name the command to run again: this script, for this prefix. The
  # batch file prints a mark in its place (cmd would take a path's & or % as its own), and the
  # mark is replaced on the way out.
  case "$0" in */*) self=$0 ;; *) self=./$0 ;; esac
  again="$(shell_word "$self")${WINEPREFIX:+ --prefix $(shell_word "$WINEPREFIX")} --uninstall"
  export QZ_UNINSTALL_COMMAND="@uninstall-command@" QZ_UNINSTALL_PRESETS_OPTION="--presets"
elif [ "$presets" = 1 ]; then
  fail_usage "--presets goes with --uninstall"
fi
command -v wine >/dev/null 2>&1 || { echo "install.sh: wine is not installed" >&2; exit 1; }
export WINEDEBUG=${WINEDEBUG:--all}
bat=$(winepath -w "$here/$script")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
presets_arg=""
[ "$presets" = 1 ] && presets_arg=/presets
# shellcheck disable=SC2086
wine cmd /c "$bat" ${folder:+"$folder"} ${x64:+/x64} ${x64:+"$x64"} ${x86:+/x86} ${x86:+"$x86"} \
  $presets_arg >"$log" 2>&1
status=$?
set -e
tr -d '\r' <"$log" | QZ_AGAIN=${again:-} awk '{
  out = ""; rest = $0
  while ((i = index(rest, "@uninstall-command@")) > 0) {
    out = out substr(rest, 1, i - 1) ENVIRON["QZ_AGAIN"]; rest = substr(rest, i + 19)
  }
  print out rest
}'
[ "$script" = install.bat ] && [ $status -eq 0 ] || exit $status

# Where the plug-ins went, as Linux paths, and how a Linux host reaches them through a bridge.
linux_path() {  # a Windows folder: its real Linux path, past the prefix's drive links
  unix=$(winepath -u "$1" 2>/dev/null)
  readlink -f "$unix" 2>/dev/null || echo "$unix"
}
echo
echo "Installed into (Linux paths):"
tr -d '\r' <"$log" | sed -n 's/^\(64-bit\|32-bit\) plug-in: "\(.*\)\\qzDelay.dll"$/\1 \2/p' >"$log.folders"
while read -r size windows_folder; do
  echo "  $size: $(linux_path "$windows_folder")"
done <"$log.folders"
echo
echo "For a Linux host through yabridge (64-bit first; the 32-bit one needs yabridge's 32-bit support):"
while read -r size windows_folder; do
  echo "  yabridgectl add \"$(linux_path "$windows_folder")\""
done <"$log.folders"
echo "  yabridgectl sync"
rm -f "$log.folders"
exit 0
