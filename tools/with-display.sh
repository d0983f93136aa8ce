#!/usr/bin/env bash
# Runs a command with an X display: the one set, or a private Xvfb for its duration.
# Also keeps one wineserver alive meanwhile, so that the many short Wine runs start fast.
#   tools/with-display.sh [--32|--64] COMMAND...
# The word size picks the Wine prefix the command's Wine runs share (see wine-env.sh): the
# option's, else that of a Windows program among the arguments, else QZ_WORDSIZE, else 32.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/tools/wine-env.sh"
case "${1:-}" in
  --32|--64) QZ_WORDSIZE=${1#--}; shift; qz_wine_env ;;
  *) qz_wine_env "$@" ;;
esac

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number, so that several sessions started
  # at once never race for the same one.
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
  number=$(tr -dc 0-9 <"$number_file")
  rm -f "$number_file"
  if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-display: could not start Xvfb" >&2
    exit 1
  fi
  export DISPLAY=":$number"
fi

# Create the prefix once, then hold the server open.
"$here/tools/wine-run.sh" cmd /c exit >/dev/null 2>&1 || true
wineserver -p >/dev/null 2>&1 || true
set +e
"$@"
status=$?
set -e
exit $status
