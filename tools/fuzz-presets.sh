#!/usr/bin/env bash
# Builds the preset fuzzers (libFuzzer, clang, address and undefined-behaviour sanitizers) and
# runs each for the given number of seconds (default 300), starting from the committed seeds
# and the corpus of earlier runs. Prints the executions of each; fails on the first finding,
# whose input is kept in build/fuzz-presets/findings/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-300}
build=build/fuzz-presets
seeds=tests/presets/fuzz/seeds

CC=clang CXX=clang++ cmake -S . -B "$build" -DQZ_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target fuzz_ini fuzz_preset_sections fuzz_data_line -j"$(nproc)" >/dev/null
mkdir -p "$build/findings"

run() {
  local target=$1 max_len=$2
  shift 2
  local corpus="$build/corpus/$target" log="$build/$target.log"
  mkdir -p "$corpus"
  if ! "$build/tests/presets/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
      "$corpus" "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz-presets: $target found a fault; the input is in $build/findings/" >&2
    exit 1
  fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz-presets: $target: $runs executions in ${seconds} s, corpus $(ls "$corpus" | wc -l) inputs, no fault"
}

run fuzz_ini 8192 -dict=tests/presets/fuzz/ini.dict "$seeds/ini" resources/presets
run fuzz_preset_sections 8192 -dict=tests/presets/fuzz/ini.dict "$seeds/ini" resources/presets
run fuzz_data_line 5000 "$seeds/data"
