#!/usr/bin/env bash
# Native reliability runs with clang: the parameter/engine exchange under the thread
# sanitizer, and the DSP operations fuzzer (libFuzzer + address and undefined sanitizers),
# each in a build folder of its own.
#   tools/reliability-native.sh            gate: TSan run, corpus replay, a fixed fuzzing run
#   tools/reliability-native.sh --soak N   N seconds of TSan stress and of every fuzzer found
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)
seconds=60
soak=""
if [ "${1:-}" = "--soak" ]; then soak=1; seconds=${2:-3600}; fi

corpus_seed="$root/tests/reliability/corpus"
werror=-DQZ_WARNINGS_AS_ERRORS=${QZ_WARNINGS_AS_ERRORS:-OFF}

echo "== thread sanitizer: parameter/engine exchange"
tsan=build/reliability-tsan
CC=clang CXX=clang++ cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" -DCMAKE_C_FLAGS="-fsanitize=thread -g -O1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" "$werror" >/dev/null
cmake --build "$tsan" --target reliability_exchange -j"$jobs" >/dev/null
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/reliability/tsan.supp" \
  "$tsan/tests/reliability/reliability_exchange" "$([ -n "$soak" ] && echo "$seconds" || echo 5)"

echo "== libFuzzer: DSP operations"
fuzz=build/reliability-fuzz
mkdir -p "$fuzz"
# Known faults (tests/reliability/ubsan-known.supp) are made recoverable, so the suppression
# can hold them; the flag must come after the build's own -fno-sanitize-recover.
cat > "$fuzz/recover-known.sh" <<'LAUNCH'
#!/bin/sh
exec "$@" -fsanitize-recover=pointer-overflow
LAUNCH
chmod +x "$fuzz/recover-known.sh"
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DQZ_FUZZ=ON -DQZ_SANITIZE=ON "$werror" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$root/$fuzz/recover-known.sh" >/dev/null
export UBSAN_OPTIONS="print_stacktrace=1 suppressions=$root/tests/reliability/ubsan-known.supp"
log="$fuzz/fuzz.log"
: > "$log"
status=0
echo "   known faults held by suppressions: $(grep -vc '^#' tests/reliability/ubsan-known.supp)"
cmake --build "$fuzz" -j"$jobs" >/dev/null 2>&1 || cmake --build "$fuzz" --target dsp_ops_fuzzer -j"$jobs" >/dev/null
work="$fuzz/corpus"
mkdir -p "$work"
# Every fuzzer the build made: ours and those of the other parts (name ending in _fuzzer).
mapfile -t fuzzers < <(find "$fuzz" -type f -executable -name '*_fuzzer' | sort)
for f in "${fuzzers[@]}"; do
  name=$(basename "$f" _fuzzer)
  seed_dir=$(find "$root/tests" -type d -path "*corpus/$name" 2>/dev/null | grep -v "/build/" | head -1 || true)
  [ -z "$seed_dir" ] && seed_dir=$(find "$root/tests" -type d -path "*corpus/${name}_fuzzer" 2>/dev/null | head -1 || true)
  mkdir -p "$work/$name"
  if [ -n "$seed_dir" ]; then
    echo "-- $name: replaying $(ls "$seed_dir" | wc -l) corpus entries"
    "$f" -runs=0 "$seed_dir" >>"$log" 2>&1 || status=1
  fi
  if [ -n "$soak" ] || [ "$f" = "$fuzz/tests/reliability/dsp_ops_fuzzer" ]; then
    # The gate is a fixed run (a fresh corpus, one seed, a set number of executions), so the
    # same tree always gives the same verdict; the soak explores for as long as it is given.
    limits=()
    if [ -z "$soak" ]; then
      rm -rf "${work:?}/$name" && mkdir -p "$work/$name"
      limits=(-seed=1 -runs=3000)
      echo "-- $name: fuzzing 3000 executions (seed 1, at most $seconds s)"
    else
      echo "-- $name: fuzzing for $seconds s"
    fi
    "$f" -max_total_time="$seconds" "${limits[@]}" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$work/$name-" "$work/$name" ${seed_dir:+"$seed_dir"} >>"$log" 2>&1 || status=1
    grep -E "^stat::(number_of_executed_units|new_units_added)" "$log" | tail -2 | sed 's/^/   /' 
  fi
done
if [ -n "$soak" ]; then
  # New corpus entries join the seeds in the tree (ours only; small inputs).
  "$fuzz/tests/reliability/dsp_ops_fuzzer" -merge=1 "$corpus_seed/dsp_ops" "$work/dsp_ops" >/dev/null 2>&1 || true
fi
if grep -qE "runtime error|ERROR: (AddressSanitizer|libFuzzer)|deadly signal" "$log"; then
  grep -E "runtime error|ERROR:|SUMMARY" "$log" | head -20
  status=1
fi
[ "$status" -eq 0 ] || { echo "reliability-native: FAILED (log: $log)"; exit 1; }
echo "reliability-native: done"
