#!/usr/bin/env bash
# Builds the release folder dist/qzDelay-VERSION/ and its zip dist/qzDelay-VERSION.zip: the
# 64-bit plug-in in x64/ and the 32-bit one in x86/, each with its help file and factory presets
# beside it (as the plug-in finds them when copied by hand), then the installers with their
# preset-merge helper, the read-me, the license and the change log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
version=$(sed -n 's/^project(qzDelay VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }

bash tools/setup.sh >/dev/null
for size in 32 64; do
  toolchain=$root/cmake/mingw-i686.cmake
  [ "$size" = 64 ] && toolchain=$root/cmake/mingw-x86_64.cmake
  cmake -S . -B build/release-win$size -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  cmake --build build/release-win$size -j"$(nproc)" --target qzDelay qz_help qz_help_pages qzpresetmerge >/dev/null
done

name=qzDelay-$version
out=dist/$name
rm -rf "$out" "dist/$name.zip"
for arch in x64 x86; do
  build=build/release-win64
  [ "$arch" = x86 ] && build=build/release-win32
  mkdir -p "$out/$arch"
  cp "$build/qzDelay.dll" "$build/OrvaneqzDelay.chm" resources/presets/qzDelayVST.ini "$out/$arch/"
  cp -r "$build/OrvaneqzDelay-help" "$out/$arch/"
done
# The helper runs on both kinds of Windows, so the 32-bit one ships.
cp build/release-win32/qzpresetmerge.exe "$out/"
cp resources/install/install.bat resources/install/uninstall.bat resources/install/install.sh \
   resources/install/qzDelay.reg resources/install/qzDelay-32-bit-windows.reg \
   resources/install/qzDelay-uninstall.reg resources/install/README.txt "$out/"
cp LICENSE "$out/LICENSE.txt"
cp CHANGELOG.md "$out/CHANGELOG.txt"
chmod +x "$out/install.sh"
(cd dist && python3 -m zipfile -c "$name.zip" "$name")
echo "release folder: $root/$out"
(cd "$out" && find . -type f | sort | xargs ls -l)
echo "download:       $root/dist/$name.zip ($(stat -c %s "dist/$name.zip") bytes)"
