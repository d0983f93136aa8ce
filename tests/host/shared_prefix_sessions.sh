#!/usr/bin/env bash
# Two tools/with-display.sh sessions on one Wine prefix, as when both Windows trees or a test
# run and the main job share it: the session that ends first must leave the other's Wine
# programs running. Session A holds a Wine program that waits for a line on its input; session
# B starts and ends meanwhile; then A's program is released and must end normally (a stopped
# server ends it at once with a failure).
#   shared_prefix_sessions.sh ROOT WORK_DIR 32|64
set -euo pipefail
root=$1 work=$2 size=$3
mkdir -p "$work"
export WINEPREFIX=$work/prefix  # private: a stopped server must not take other tests with it
unset DISPLAY
release=$work/release ready=$work/ready status=$work/status
rm -f "$release" "$ready" "$status"
mkfifo "$release"

"$root/tools/with-display.sh" --"$size" bash -c '
  exec 3<>"$1"
  line=line$$  # a command line of this run alone, told apart from any other
  wine cmd /c "set /p $line=" <&3 >/dev/null 2>&1 &
  program=$!
  # Ready once the program is a client of the server (its cmd.exe is running).
  until pgrep -f "cmd.exe /c set /p $line=" >/dev/null; do
    kill -0 $program 2>/dev/null || { wait $program; echo "FAIL: session A'"'"'s Wine program ended with status $? before it ran" >&2; exit 1; }
    sleep 0.1
  done
  touch "$2"
  set +e
  wait $program
  echo $? >"$3"
' session-a "$release" "$ready" "$status" &
session_a=$!

until [ -e "$ready" ]; do
  kill -0 $session_a 2>/dev/null || { echo "FAIL: session A ended before its program ran"; exit 1; }
  sleep 0.1
done
"$root/tools/with-display.sh" --"$size" true
echo "session B ended"
exec 4<>"$release"  # opened both ways: never waits, whether or not A still reads
echo go >&4
wait $session_a || true
code=$(cat "$status" 2>/dev/null || echo none)
if [ "$code" != 0 ]; then
  echo "FAIL: session A's Wine program ended with status $code after session B ended (its server was stopped)"
  exit 1
fi
echo "ok: session A's Wine program outlived session B and ended normally"
