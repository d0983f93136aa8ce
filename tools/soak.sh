#!/usr/bin/env bash
# The long reliability run. Half the time under Wine: one long presets run (save/load cycles of
# a 500-preset store, as many as a third of that half holds, up to 1000), rounds of a 32-bit and a
# 64-bit process adding presets to one store at once (a sixth of that half), then the
# validator's soak scale over the real DLL and the CLAP module, repeated with new seeds. The
# other half natively: the same rounds of two processes, the thread-sanitizer stress and the DSP
# fuzzer (a quarter each), the preset fuzzers (half), new corpus entries merged into
# tests/reliability/corpus/.
#   tools/soak.sh [HOURS]      (default 1; fractions allowed)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
hours=${1:-1}
seconds=$(python3 -c "print(int(float('$hours') * 3600))")
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix-soak}
build=build/soak-win32
log_dir=build/soak
mkdir -p "$log_dir"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" --target qzvalidate -j"$(nproc)" >/dev/null
validator=("$build/tools/validator/qzvalidate.exe" "$root/$build/qzDelay.dll")
clap_validator=("$build/tools/validator/qzvalidate.exe" "$root/$build/qzDelay.clap")

start=$(date +%s)
half=$((seconds / 2))
runs=0
failed=0
seed=$(date +%s)
# A save and a load of 500 presets take about 9 s under Wine.
preset_cycles=$(( half / 3 / 9 ))
[ "$preset_cycles" -gt 1000 ] && preset_cycles=1000
[ "$preset_cycles" -lt 20 ] && preset_cycles=20
echo "== soak: under Wine for $((half / 60)) min ($preset_cycles preset save/load cycles, then validator runs)," \
  "then native runs for $(((seconds - half) / 60)) min"
log="$log_dir/presets.log"
if QZ_PRESET_CYCLES=$preset_cycles tools/with-display.sh tools/wine-run.sh "${validator[@]}" --soak --seed "$seed" \
    --section presets >"$log" 2>&1; then
  echo "presets run (seed $seed, $preset_cycles cycles): ok"
else
  failed=$((failed + 1))
  echo "presets run (seed $seed): FAILED, see $log"
fi
grep -E "figures:|^  (FAIL|CRASH)" "$log" | head -20
# Two processes adding 100 presets each to one store at once, round after round (a round takes
# about two seconds under Wine): a 32-bit and a 64-bit one, as two hosts of both kinds would.
store_rounds=$(( half / 6 / 2 ))
[ "$store_rounds" -gt 500 ] && store_rounds=500
[ "$store_rounds" -lt 10 ] && store_rounds=10
cmake --build "$build" --target presets_store_adder -j"$(nproc)" >/dev/null
cmake -S . -B build/soak-win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
  -DQZ_WIN32_BUILD="$root/$build" >/dev/null
cmake --build build/soak-win64 --target presets_tests_win presets_store_adder -j"$(nproc)" >/dev/null
log="$log_dir/store-processes.log"
if QZ_STORE_ADD_ROUNDS=$store_rounds QZ_STORE_ADD_COUNT=100 WINEPREFIX="$root/build/wineprefix-soak64" \
    tools/with-display.sh --64 tools/wine-run.sh build/soak-win64/tests/presets/presets_tests_win.exe \
    --gtest_filter='StoreProcesses.*' >"$log" 2>&1; then
  echo "store processes under Wine ($store_rounds rounds): ok"
else
  failed=$((failed + 1))
  echo "store processes under Wine: FAILED, see $log"
fi
grep -E "rounds of two processes" "$log"
while [ $(( $(date +%s) - start )) -lt "$half" ] || [ "$runs" -eq 0 ]; do
  runs=$((runs + 1))
  log="$log_dir/validator-$runs.log"
  if QZ_PRESET_CYCLES=20 tools/with-display.sh tools/wine-run.sh "${validator[@]}" --soak --seed $((seed + runs)) \
      >"$log" 2>&1; then
    echo "run $runs (seed $((seed + runs))): ok"
  else
    failed=$((failed + 1))
    echo "run $runs (seed $((seed + runs))): FAILED, see $log"
    grep -E "^  (FAIL|CRASH)" "$log" | head -10
  fi
  log="$log_dir/validator-clap-$runs.log"
  if tools/with-display.sh tools/wine-run.sh "${clap_validator[@]}" --soak --seed $((seed + runs)) >"$log" 2>&1; then
    echo "run $runs, CLAP (seed $((seed + runs))): ok"
  else
    failed=$((failed + 1))
    echo "run $runs, CLAP (seed $((seed + runs))): FAILED, see $log"
    grep -E "^  (FAIL|CRASH)" "$log" | head -10
  fi
done
native_seconds=$(( seconds - ( $(date +%s) - start ) ))
[ "$native_seconds" -lt 120 ] && native_seconds=120
# The same rounds natively (a round takes about a second).
cmake -S . -B build/soak-native >/dev/null
cmake --build build/soak-native --target presets_tests presets_store_adder -j"$(nproc)" >/dev/null
log="$log_dir/store-processes-native.log"
if QZ_STORE_ADD_ROUNDS=$(( native_seconds / 8 + 10 )) QZ_STORE_ADD_COUNT=100 \
    build/soak-native/tests/presets/presets_tests --gtest_filter='StoreProcesses.*' >"$log" 2>&1; then
  echo "store processes natively: ok"
else
  failed=$((failed + 1))
  echo "store processes natively: FAILED, see $log"
fi
grep -E "rounds of two processes" "$log"
# reliability-native.sh --soak N runs the TSan stress for N s and then the DSP fuzzer for N s.
bash tools/reliability-native.sh --soak $((native_seconds / 4)) || failed=$((failed + 1))
QZ_FUZZ_BUILD=build/soak-fuzz-presets bash tools/fuzz-presets.sh soak $((native_seconds / 2)) || failed=$((failed + 1))
echo "soak: 1 presets run, 2 store-process runs, $runs validator runs of each module, $failed failed, $(( ($(date +%s) - start) / 60 )) min in all"
[ "$failed" -eq 0 ]
