#!/usr/bin/env bash
# The long reliability run: the validator's soak scale over the real DLL under Wine, repeated
# with new seeds, then the native thread-sanitizer stress and every fuzzer found, each for the
# given time, merging new corpus entries.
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

start=$(date +%s)
half=$((seconds / 2))
runs=0
failed=0
seed=$(date +%s)
echo "== soak: validator under Wine for $((half / 60)) min, then native runs for $(((seconds - half) / 60)) min"
while [ $(( $(date +%s) - start )) -lt "$half" ] || [ "$runs" -eq 0 ]; do
  runs=$((runs + 1))
  log="$log_dir/validator-$runs.log"
  if tools/with-display.sh tools/wine-run.sh "$build/tools/validator/qzvalidate.exe" "$root/$build/qzDelay.dll" \
      --soak --seed $((seed + runs)) >"$log" 2>&1; then
    echo "run $runs (seed $((seed + runs))): ok"
  else
    failed=$((failed + 1))
    echo "run $runs (seed $((seed + runs))): FAILED, see $log"
    grep -E "FAIL|CRASH" "$log" | head -10
  fi
done
native_seconds=$(( seconds - ( $(date +%s) - start ) ))
[ "$native_seconds" -lt 60 ] && native_seconds=60
bash tools/reliability-native.sh --soak "$native_seconds" || failed=$((failed + 1))
echo "soak: $runs validator runs, $failed failed, $(( ($(date +%s) - start) / 60 )) min in all"
[ "$failed" -eq 0 ]
