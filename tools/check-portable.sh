#!/usr/bin/env bash
# The engine's plain C++ sections against the SSE2 ones: built natively on x86-64 with
# QZ_PORTABLE_DSP, and cross-built for aarch64 (statically linked, run under qemu-user). Each
# build's engine tests pass, and its renderer, LV2 glue and CLAP glue give the x86-64 renderer's
# samples; the aarch64 VST 2 and CLAP modules export their entries alone.
#   tools/check-portable.sh <x86-64 release tree with qzrender>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
reference=${1:?give the x86-64 build tree}/qzrender
jobs=${QZ_JOBS:-$(nproc)}
werror=-DQZ_WARNINGS_AS_ERRORS=${QZ_WARNINGS_AS_ERRORS:-OFF}
targets=(engine_tests qzrender qzDelay_lv2_bundle descriptor_runner qzDelay qzDelay_clap qzclaphost_linked)

build() {  # a failed build ends the check, with the end of its log
  if ! cmake --build "$1" -j"$jobs" --target "${targets[@]}" >"$1/build.log" 2>&1; then
    tail -30 "$1/build.log"
    echo "FAIL: the build in $1"
    exit 1
  fi
}

echo "== plain C++ sections on x86-64"
tree=build/native-portable
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DQZ_PORTABLE_DSP=ON "$werror" >/dev/null
build "$tree"
"$tree/tests/engine/engine_tests" --gtest_brief=1
python3 tests/engine/same_renders.py --reference "$reference" --other "$tree/qzrender" \
  --runner "$tree/tests/lv2/descriptor_runner" --clap "$tree/qzclaphost_linked" --work "$tree/same_renders"

echo "== aarch64 (cross-built, under qemu-user)"
tree=build/aarch64
cmake -S . -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release "$werror" >/dev/null
build "$tree"
file -b "$tree/lv2-bundles/qzDelay.lv2/qzDelay.so" | grep -q "ARM aarch64" || { echo "FAIL: no aarch64 bundle"; exit 1; }
cmp -s "$tree/lv2-bundles/qzDelay.lv2/qzDelay.ttl" "$(dirname "$reference")/lv2-bundles/qzDelay.lv2/qzDelay.ttl" ||
  { echo "FAIL: the aarch64 bundle's Turtle differs from x86-64's"; exit 1; }
echo "ok   aarch64 bundle: $tree/lv2-bundles/qzDelay.lv2"
# The VST 2 and CLAP modules: aarch64 code exporting their entries and nothing else.
for module in vst-plugins/qzDelay.so:VSTPluginMain clap-plugins/qzDelay.clap:clap_entry; do
  file=$tree/${module%%:*}
  file -b "$file" | grep -q "ARM aarch64" || { echo "FAIL: $file is no aarch64 module"; exit 1; }
  exports=$(aarch64-linux-gnu-nm -D --defined-only "$file" | awk '{print $3}' | tr '\n' ' ')
  [ "$exports" = "${module##*:} " ] || { echo "FAIL: $file exports '$exports'"; exit 1; }
  echo "ok   aarch64 module $file, exporting ${module##*:} alone"
done
qemu-aarch64-static "$tree/tests/engine/engine_tests" --gtest_brief=1
python3 tests/engine/same_renders.py --reference "$reference" --other "qemu-aarch64-static $tree/qzrender" \
  --runner "qemu-aarch64-static $tree/tests/lv2/descriptor_runner" --clap "qemu-aarch64-static $tree/qzclaphost_linked" \
  --work "$tree/same_renders"
