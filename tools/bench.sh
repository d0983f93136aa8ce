#!/usr/bin/env bash
# Benchmarks, in one run and side by side.
# Engine section: instructions per frame (callgrind), ns per frame of the engine and of the plain
# scalar reference loop, block-size cost, and the realtime factors of our native renderer, our
# DLL under Wine and sox `echos` on one 60 s stereo 48 kHz float file.
# Editor section: what the open editor costs the host's window thread, measured by a host of our
# own under Wine (tools/bench/editor_bench.cpp).
# Usage: tools/bench.sh [engine|editor] (both when none is named).
set -euo pipefail
sections=${1:-all}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
native=build/bench-native
win=build/bench-win32
work=build/bench-work
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix-bench}
mkdir -p "$work"

if [ "$sections" = editor ]; then
  echo "== building the DLL and the editor benchmark host (release)"
  cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$win" -j"$(nproc)" --target qzDelay editor_bench >/dev/null
fi

editor_section() {
  echo "== editor under Wine: full repaint as the reference, idles, meter tick, automation, CPU"
  tools/with-display.sh "$root/tools/wine-run.sh" "$win/editor_bench.exe" "$win/qzDelay.dll" 5 2>/dev/null
}
if [ "$sections" = editor ]; then
  editor_section
  exit 0
fi

echo "== building (release)"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$(nproc)" --target qzrender qz_engine qz_core qz_hostcore qz_params >/dev/null
cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$win" -j"$(nproc)" --target qzDelay qzhost editor_bench >/dev/null
g++ -O2 -std=c++17 -msse2 -mfpmath=sse -ffp-contract=off -I. tools/bench/engine_bench.cpp \
  -Wl,--start-group "$native"/libqz_hostcore.a "$native"/libqz_core.a "$native"/engine/libqz_engine.a \
  "$native"/libqz_params.a -Wl,--end-group -o "$work/engine_bench"

echo "== instructions per frame (callgrind, 48 kHz, 512-frame blocks)"
frames=480000
count() {  # settings, mode, block
  local out="$work/callgrind.$1.$2.$3" fn='*runEngine*'
  [ "$2" = count-reference ] && fn='*runReference*'
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$fn" \
    "$work/engine_bench" "$2" "$1" "$frames" "$3" >/dev/null 2>&1
  local ir
  ir=$(grep -E '^(summary|totals):' "$out" | head -1 | awk '{print $2}')
  awk -v ir="$ir" -v n="$frames" 'BEGIN { printf "%.1f", ir / n }'
}
ipf_default=$(count default count 512)
ipf_every=$(count every count 512)
ipf_every32=$(count every count 32)
ipf_reference=$(count every count-reference 512)
echo "engine, default settings:      $ipf_default instructions/frame"
echo "engine, every section on:      $ipf_every instructions/frame (32-frame blocks: $ipf_every32)"
echo "reference loop, every section: $ipf_reference instructions/frame"

echo "== ns per frame (DSP alone, best of several rounds)"
"$work/engine_bench" time

echo "== whole-process render of a 60 s stereo 48 kHz float file, every section on (best of 5)"
"$native/qzrender" gen "$work/in60.wav" --kind music --seconds 60 --rate 48000 >/dev/null
every="DelayL=step:1234 DelayR=step:877 FeedbkL=step:60 FeedbkR=step:45 XfeedL=step:30 XfeedR=step:25
MixL=step:55 MixR=step:40 DiffTime=step:60 DiffAmnt=step:80 LowFreq=step:60 LowQ=step:70
HighFreq=step:230 HighQ=step:120 Output=step:-20 UseTempo=step:0"
wall() {  # wall time of one run, in seconds
  local t0 t1
  t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}
better() { awk -v t="$1" -v best="$2" 'BEGIN { printf "%.4f", (best == "" || t < best) ? t : best }'; }
# The machine is shared: our renderer and sox take turns in every round, each keeps its best.
t_native="" t_sox=""
for _ in 1 2 3 4 5; do
  # shellcheck disable=SC2086
  t_native=$(better "$(wall "$native/qzrender" render "$work/in60.wav" "$work/out_native.wav" --quiet $every)" "$t_native")
  t_sox=$(better "$(wall sox "$work/in60.wav" "$work/out_sox.wav" echos 0.8 0.7 500 0.4)" "$t_sox")
done
# shellcheck disable=SC2086
t_dll=$(tools/with-display.sh bash -c "
  '$root/tools/wine-run.sh' '$win/qzhost.exe' info '$win/qzDelay.dll' >/dev/null 2>&1
  best=''
  for _ in 1 2 3; do
    t0=\$(date +%s.%N)
    '$root/tools/wine-run.sh' '$win/qzhost.exe' render '$win/qzDelay.dll' '$work/in60.wav' '$work/out_dll.wav' --quiet $(echo $every) >/dev/null 2>&1
    t1=\$(date +%s.%N)
    best=\$(awk -v a=\"\$t0\" -v b=\"\$t1\" -v best=\"\$best\" 'BEGIN { t = b - a; if (best == \"\" || t < best) best = t; printf \"%.4f\", best }')
  done
  echo \$best" 2>/dev/null | tail -1)
awk -v n="$t_native" -v d="$t_dll" -v s="$t_sox" 'BEGIN {
  printf "native renderer: %.3f s, %.0fx realtime\n", n, 60 / n
  printf "DLL under Wine:  %.3f s, %.0fx realtime (Wine start-up included; best of 3)\n", d, 60 / d
  printf "sox echos:       %.3f s, %.0fx realtime\n", s, 60 / s
  printf "native renderer / sox: %.2fx   DLL under Wine / sox: %.2fx\n", s / n, s / d
}'

[ "$sections" = engine ] || editor_section
