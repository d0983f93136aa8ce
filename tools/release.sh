#!/usr/bin/env bash
# Builds the release folder dist/qzDelay/ (plug-in, help, factory presets, installers, read-me,
# license) and its zip dist/qzDelay.zip.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${QZ_RELEASE_BUILD:-build/release-win32}

bash tools/setup.sh >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target qzDelay qz_help qz_help_pages >/dev/null

out=dist/qzDelay
rm -rf "$out" dist/qzDelay.zip
mkdir -p "$out"
cp "$build/qzDelay.dll" "$build/OrvaneqzDelay.chm" resources/presets/qzDelayVST.ini "$out/"
cp -r "$build/OrvaneqzDelay-help" "$out/"
cp resources/install/install.bat resources/install/uninstall.bat resources/install/install.sh \
   resources/install/qzDelay.reg resources/install/qzDelay-uninstall.reg \
   resources/install/README.txt resources/install/LICENSE.txt "$out/"
chmod +x "$out/install.sh"
(cd dist && python3 -m zipfile -c qzDelay.zip qzDelay)
echo "release folder: $root/$out"
ls -l "$out"
echo "download:       $root/dist/qzDelay.zip ($(stat -c %s dist/qzDelay.zip) bytes)"
