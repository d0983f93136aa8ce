#!/usr/bin/env bash
# Builds the release folder dist/qzDelay-VERSION/ and its zip dist/qzDelay-VERSION.zip: the
# 64-bit Windows plug-ins (VST 2 and CLAP) in x64/ and the 32-bit ones in x86/, each with its
# help file and factory presets beside it (as the plug-in finds them when copied by hand), the
# Linux plug-ins of x86-64 and aarch64 (CLAP, VST 2, LV2) in linux-x86_64/ and linux-aarch64/
# (the CLAP and VST 2 modules with their editor's qzDelay-data/ beside them), the VST 3 bundle
# with the modules of every system (when the tree has the VST 3 plug-in), then the installers
# with their preset-merge helper, the read-me, the license and the change log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
version=$(sed -n 's/^project(qzDelay VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
jobs=${QZ_JOBS:-$(nproc)}
vst3=()
[ -f vst3/CMakeLists.txt ] && vst3=(qzDelay_vst3)

bash tools/setup.sh >/dev/null
for size in 32 64; do
  toolchain=$root/cmake/mingw-i686.cmake
  [ "$size" = 64 ] && toolchain=$root/cmake/mingw-x86_64.cmake
  cmake -S . -B build/release-win$size -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  cmake --build build/release-win$size -j"$jobs" --target qzDelay qzDelay_clap "${vst3[@]}" qz_help qz_help_pages \
    qzpresetmerge >/dev/null
done
cmake -S . -B build/release-linux -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S . -B build/release-aarch64 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" >/dev/null
for tree in build/release-linux build/release-aarch64; do
  cmake --build "$tree" -j"$jobs" --target qzDelay qzDelay_clap qzDelay_lv2_bundle "${vst3[@]}" >/dev/null
done

name=qzDelay-$version
out=dist/$name
rm -rf "$out" "dist/$name.zip"
for arch in x64 x86; do
  build=build/release-win64
  [ "$arch" = x86 ] && build=build/release-win32
  mkdir -p "$out/$arch"
  cp "$build/qzDelay.dll" "$build/qzDelay.clap" "$build/OrvaneqzDelay.chm" resources/presets/qzDelayVST.ini "$out/$arch/"
  cp -r "$build/OrvaneqzDelay-help" "$out/$arch/"
done
for arch in x86_64 aarch64; do
  build=build/release-linux
  [ "$arch" = aarch64 ] && build=build/release-aarch64
  mkdir -p "$out/linux-$arch/vst"
  cp "$build/clap-plugins/qzDelay.clap" "$out/linux-$arch/"
  cp "$build/vst-plugins/qzDelay.so" "$out/linux-$arch/vst/"
  # The editor's help and factory presets beside each module, where its build has the editor.
  if [ -d "$build/clap-plugins/qzDelay-data" ]; then
    cp -r "$build/clap-plugins/qzDelay-data" "$out/linux-$arch/"
    cp -r "$build/vst-plugins/qzDelay-data" "$out/linux-$arch/vst/"
  fi
  cp -r "$build/lv2-bundles/qzDelay.lv2" "$out/linux-$arch/"
done
# One VST 3 bundle: each tree's Contents/<system>/ joined.
if [ ${#vst3[@]} -gt 0 ]; then
  for build in build/release-win64 build/release-win32 build/release-linux build/release-aarch64; do
    mkdir -p "$out/qzDelay.vst3"
    cp -r "$build/vst3-bundles/qzDelay.vst3/." "$out/qzDelay.vst3/"
  done
fi
# The helper runs on both kinds of Windows, so the 32-bit one ships.
cp build/release-win32/qzpresetmerge.exe "$out/"
cp resources/install/install.bat resources/install/uninstall.bat resources/install/install.sh \
   resources/install/qzDelay.reg resources/install/qzDelay-32-bit-windows.reg \
   resources/install/qzDelay-uninstall.reg resources/install/README.txt tools/install-linux.sh "$out/"
cp LICENSE "$out/LICENSE.txt"
cp CHANGELOG.md "$out/CHANGELOG.txt"
chmod +x "$out/install.sh" "$out/install-linux.sh"
(cd dist && python3 -m zipfile -c "$name.zip" "$name")
echo "release folder: $root/$out"
(cd "$out" && find . -type f | sort | xargs ls -l)
echo "download:       $root/dist/$name.zip ($(stat -c %s "dist/$name.zip") bytes)"
