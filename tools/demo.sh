#!/usr/bin/env bash
# The main job: set up, build the plug-in, and run it in our host harness under Wine on
# generated audio. Results go to build/demo/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)
out=build/demo

bash tools/setup.sh
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/win32 -j"$jobs" --target qzDelay qzhost >/dev/null
mkdir -p "$out"

host="tools/wine-run.sh build/win32/qzhost.exe"
dll=build/win32/qzDelay.dll
demo() {
  $host info "$dll"
  $host gen "$out/input.wav" --kind music --seconds 6 --rate 48000
  # A dotted-eighth ping-pong at 120 BPM with a darker feedback path.
  $host render "$dll" "$out/input.wav" "$out/output.wav" --tempo 120 --tail 2 \
    FactorL=step:11 FactorR=step:9 FeedbkL=step:45 FeedbkR=step:45 XfeedL=step:30 XfeedR=step:30 \
    MixL=step:40 MixR=step:40 HighFreq=step:250
}
tools/with-display.sh bash -c "$(declare -f demo); host='$host' dll='$dll' out='$out'; demo"
echo "input:  $root/$out/input.wav"
echo "output: $root/$out/output.wav"
