#!/usr/bin/env bash
# Builds the preset fuzzers (libFuzzer, clang, address and undefined-behaviour sanitizers) and
# runs each for the given number of seconds (default 300), starting from the committed seeds
# and the corpus of earlier runs. Prints the executions of each; fails on the first finding,
# whose input is kept in build/fuzz-presets/findings/.
#   tools/fuzz-presets.sh gate   the test command's run: the seeds only, a fixed random seed and
#                                a fixed number of executions, so the same tree gives the same run
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-300}
gate=0
if [ "$seconds" = gate ]; then gate=1; seconds=60; fi
build=build/fuzz-presets
seeds=tests/presets/fuzz/seeds

CC=clang CXX=clang++ cmake -S . -B "$build" -DQZ_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target fuzz_ini fuzz_preset_sections fuzz_data_line -j"$(nproc)" >/dev/null
mkdir -p "$build/findings"

run() {
  local target=$1 max_len=$2 gate_runs=$3
  shift 3
  local corpus="$build/corpus/$target" log="$build/$target.log" limits=()
  if [ "$gate" = 1 ]; then
    corpus="$build/gate-corpus/$target"
    rm -rf "$corpus"
    limits=(-seed=1 -runs="$gate_runs")
  fi
  mkdir -p "$corpus"
  if ! "$build/tests/presets/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" "${limits[@]}" \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
      "$corpus" "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz-presets: $target found a fault; the input is in $build/findings/" >&2
    exit 1
  fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz-presets: $target: $runs executions, corpus $(ls "$corpus" | wc -l) inputs, no fault"
}

run fuzz_ini 8192 60000 -dict=tests/presets/fuzz/ini.dict "$seeds/ini" resources/presets
run fuzz_preset_sections 8192 3000 -dict=tests/presets/fuzz/ini.dict "$seeds/ini" resources/presets
run fuzz_data_line 5000 500000 "$seeds/data"
