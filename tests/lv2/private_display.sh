#!/usr/bin/env bash
# Runs a command on an X display of its own: a private Xvfb (24-bit, no window manager) for the
# command's duration, whatever display the caller has, so that tests driving the pointer and the
# keyboard never meet another's windows. The server never resets (-noreset): by default it does
# when its last client goes, and a test's next connection, made meanwhile, is refused.
#   tests/lv2/private_display.sh COMMAND...
set -euo pipefail
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid >/dev/null 2>&1 || true; rm -f "$number_file"' EXIT
for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.05; done
number=$(tr -dc 0-9 <"$number_file")
if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
  echo "private_display: could not start Xvfb" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
