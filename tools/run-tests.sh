#!/usr/bin/env bash
# Every test: the portable parts natively under address and undefined-behaviour sanitizers, the
# LV2 bundle in a release build with real hosts, the engine's plain C++ build natively and for
# aarch64 under qemu-user, then the Windows builds of both word sizes (the DLL, the harness and
# the Windows test programs) under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)
# The product's layers build without a warning in every tree made here (the scripts below
# pass it on to theirs); a developer's own trees leave it off.
export QZ_WARNINGS_AS_ERRORS=ON
werror=-DQZ_WARNINGS_AS_ERRORS=ON

bash tools/setup.sh

echo "== house format of the sources"
if ! format_report=$(tools/format.sh --check); then echo "$format_report"; exit 1; fi
echo "$format_report" | tail -n 1

echo "== native build (address + undefined sanitizers)"
cmake -S . -B build/native-asan -DQZ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $werror >/dev/null
cmake --build build/native-asan -j"$jobs" >/dev/null
ctest --test-dir build/native-asan -j"$jobs" --output-on-failure --timeout 600

echo "== release build: the LV2 bundle (validation, our lilv host, jalv, lv2apply and Ardour, no allocation in run()),"
echo "   its UI in our UI host, in jalv.gtk3 and in Ardour, the Linux VST 2 and CLAP plug-ins in Ardour and Qtractor's scanner,"
echo "   their editors in our hosts and the VST 2 one in Ardour"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release $werror >/dev/null
cmake --build build/native -j"$jobs" --target qzrender qzhost qzclaphost qzDelay qzDelay_clap qzDelay_lv2_bundle lilv_host \
  descriptor_runner lv2_ui_tests module_editor_tests >/dev/null
ctest --test-dir build/native \
  -R '^(lv2_(validate|lilv_host|real_hosts|ardour_choices|runs_allocate_nothing|ui_tests|real_host_uis)|vst2_linux_host(s|_ui)|module_editor_tests|clap_qtractor_scan|linux_modules_glibc)$' \
  --output-on-failure --timeout 600

echo "== VST 3 bundle, release build: our VST 3 host against the VST 2 and LV2 renders, Ardour's scanner and headless"
echo "   session, the Linux editor in our host's window and in Ardour's"
cmake --build build/native -j"$jobs" --target qzvst3host qzDelay_vst3 >/dev/null
ctest --test-dir build/native -j"$jobs" -R '^vst3_(same_renders|ardour|host_editor|ardour_editor)$' --output-on-failure \
  --timeout 600

echo "== the engine's plain C++ sections: natively, and for aarch64 under qemu-user"
QZ_JOBS="$jobs" tools/check-portable.sh build/native

echo "== native reliability: thread sanitizer, DSP fuzzer"
bash tools/reliability-native.sh

echo "== preset fuzzers (a fixed run of each)"
tools/fuzz-presets.sh gate

echo "== windows builds (32-bit and 64-bit), tests under Wine"
for size in 32 64; do
  toolchain=$root/cmake/mingw-i686.cmake
  [ "$size" = 64 ] && toolchain=$root/cmake/mingw-x86_64.cmake
  cmake -S . -B build/win$size -DCMAKE_TOOLCHAIN_FILE="$toolchain" $werror >/dev/null
  cmake --build build/win$size -j"$jobs" >/dev/null
done
# The two trees run side by side, each with its own prefix and display (never a display or
# prefix set by the caller: the trees' desktop tests would drive each other's windows, and the
# two would share one Wine server); their output is kept apart and shown one after the other.
windows_tests() {  # word size
  env -u DISPLAY -u WINEPREFIX -u WINEARCH tools/with-display.sh --"$1" \
    ctest --test-dir build/win"$1" -j"$jobs" --output-on-failure --timeout 900 >build/win"$1"-tests.log 2>&1
}
windows_tests 32 & pid32=$!
windows_tests 64 & pid64=$!
status=0
wait $pid32 || status=1
wait $pid64 || status=1
for size in 32 64; do
  echo "-- win$size"
  cat build/win$size-tests.log
done
if [ $status -eq 0 ]; then echo "== every test passed"; else echo "== Windows tests failed (above)"; fi
exit $status
