#!/usr/bin/env bash
# Builds the preset fuzzers and the saved-state fuzzer (libFuzzer, clang, address and
# undefined-behaviour sanitizers) and runs each for the given number of seconds (default 300),
# starting from the committed seeds,
# the committed corpus and the corpus of earlier runs. Prints the executions of each; fails on
# the first finding, whose input is kept in <build>/findings/.
#   tools/fuzz-presets.sh gate        the test command's run: the committed corpus replayed, then
#                                     the seeds only, a fixed random seed and a fixed number of
#                                     executions, so the same tree gives the same run
#   tools/fuzz-presets.sh soak SECS   SECS in all, shared by the four targets; new corpus entries
#                                     are merged into the committed corpus
# QZ_FUZZ_BUILD names the build folder (default build/fuzz-presets).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-300}
gate=0
soak=0
if [ "$seconds" = gate ]; then gate=1; seconds=60; fi
if [ "$seconds" = soak ]; then soak=1; seconds=$(( ${2:-900} / 4 )); [ "$seconds" -lt 10 ] && seconds=10; fi
build=${QZ_FUZZ_BUILD:-build/fuzz-presets}
seeds=tests/presets/fuzz/seeds
# Inputs the soak found that reach new code, kept in the tree: the gate replays them all.
committed=tests/reliability/corpus

CC=clang CXX=clang++ cmake -S . -B "$build" -DQZ_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
  -DQZ_WARNINGS_AS_ERRORS="${QZ_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build "$build" --target fuzz_ini fuzz_preset_sections fuzz_data_line fuzz_effect_state -j"$(nproc)" >/dev/null
mkdir -p "$build/findings"

binary() {  # the target's program in the build
  case "$1" in
    fuzz_effect_state) echo "$build/tests/effect/fuzz/$1" ;;
    *) echo "$build/tests/presets/fuzz/$1" ;;
  esac
}

fail() {
  local target=$1 log=$2
  tail -n 40 "$log"
  echo "fuzz-presets: $target found a fault; the input is in $build/findings/" >&2
  exit 1
}

replay() {
  local target=$1 log="$build/$1.replay.log"
  local dir="$committed/$target"
  [ -d "$dir" ] || return 0
  "$(binary "$target")" -runs=0 -timeout=10 -artifact_prefix="$build/findings/$target-" \
    "$dir" >"$log" 2>&1 || fail "$target" "$log"
  echo "fuzz-presets: $target: replayed $(ls "$dir" | wc -l) committed corpus inputs, no fault"
}

run() {
  local target=$1 max_len=$2 gate_runs=$3
  shift 3
  local corpus="$build/corpus/$target" log="$build/$target.log" limits=() extra=()
  if [ "$gate" = 1 ]; then
    corpus="$build/gate-corpus/$target"
    rm -rf "$corpus"
    limits=(-seed=1 -runs="$gate_runs")
  elif [ -d "$committed/$target" ]; then
    extra=("$committed/$target")
  fi
  mkdir -p "$corpus"
  "$(binary "$target")" -max_total_time="$seconds" -max_len="$max_len" "${limits[@]}" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    "$corpus" "$@" "${extra[@]}" >"$log" 2>&1 || fail "$target" "$log"
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz-presets: $target: $runs executions in at most $seconds s, corpus $(ls "$corpus" | wc -l) inputs, no fault"
  if [ "$soak" = 1 ]; then
    # Only inputs that add coverage to what is committed join it.
    mkdir -p "$committed/$target"
    local before
    before=$(ls "$committed/$target" | wc -l)
    "$(binary "$target")" -merge=1 -max_len="$max_len" "$committed/$target" "$corpus" \
      >"$build/$target.merge.log" 2>&1 || fail "$target" "$build/$target.merge.log"
    echo "fuzz-presets: $target: $(( $(ls "$committed/$target" | wc -l) - before )) new inputs merged into $committed/$target"
  fi
}

if [ "$gate" = 1 ]; then
  for target in fuzz_ini fuzz_preset_sections fuzz_data_line fuzz_effect_state; do replay "$target"; done
fi
run fuzz_ini 8192 60000 -dict=tests/presets/fuzz/ini.dict "$seeds/ini" resources/presets
run fuzz_preset_sections 8192 3000 -dict=tests/presets/fuzz/ini.dict "$seeds/ini" resources/presets
run fuzz_data_line 5000 500000 "$seeds/data"
run fuzz_effect_state 4096 300000 tests/effect/fuzz/seeds
