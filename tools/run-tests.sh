#!/usr/bin/env bash
# Every test: the portable parts natively under address and undefined-behaviour sanitizers, the
# LV2 bundle in a release build with real hosts, the engine's plain C++ build natively and for
# aarch64 under qemu-user, then the Windows build (the DLL, the harness, the Windows test programs)
# under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash tools/setup.sh

echo "== native build (address + undefined sanitizers)"
cmake -S . -B build/native-asan -DQZ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/native-asan -j"$jobs" >/dev/null
ctest --test-dir build/native-asan -j"$jobs" --output-on-failure --timeout 600

echo "== LV2 bundle, release build: validation, our lilv host, jalv and lv2apply, no allocation in run()"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$jobs" --target qzrender qzDelay_lv2_bundle lilv_host descriptor_runner >/dev/null
ctest --test-dir build/native -R '^lv2_(validate|lilv_host|real_hosts|runs_allocate_nothing)$' --output-on-failure --timeout 600

echo "== the engine's plain C++ sections: natively, and for aarch64 under qemu-user"
QZ_JOBS="$jobs" tools/check-portable.sh build/native

echo "== native reliability: thread sanitizer, DSP fuzzer"
bash tools/reliability-native.sh

echo "== preset fuzzers (a fixed run of each)"
tools/fuzz-presets.sh gate

echo "== windows build, tests under Wine"
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/win32 -j"$jobs" >/dev/null
tools/with-display.sh ctest --test-dir build/win32 -j"$jobs" --output-on-failure --timeout 900
