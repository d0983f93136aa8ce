#!/usr/bin/env bash
# The main job: set up, build the plug-in for both word sizes, and run it in our host harness
# under Wine on generated audio. Produces in build/demo/: the processed music, the impulse
# response with its plot, a spectrogram of the processed music, and a screenshot of the editor
# in a 32-bit and in a 64-bit host window, and one from a prefix without Arial; the 64-bit DLL's
# render is compared with the 32-bit's. Then the LV2 bundle's editor on Linux: in our UI host, in
# jalv.gtk3 and in Ardour's plug-in window (before and after its session is loaded anew).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out=build/demo

bash tools/setup.sh
for size in 32 64; do
  toolchain=$root/cmake/mingw-i686.cmake
  [ "$size" = 64 ] && toolchain=$root/cmake/mingw-x86_64.cmake
  cmake -S . -B build/win$size -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  cmake --build build/win$size -j"$(nproc)" --target qzDelay qzhost qz_help >/dev/null
done
mkdir -p "$out"

# A dotted-eighth against an eighth at 120 BPM, with cross-feed and a darker feedback path.
export QZ_SETTINGS="UseTempo=step:1 DelayL=step:3750 DelayR=step:2500 FactorL=step:11 FactorR=step:9 FeedbkL=step:45 FeedbkR=step:45 XfeedL=step:30
XfeedR=step:30 MixL=step:40 MixR=step:40 HighFreq=step:250 DiffAmnt=step:20"
export QZ_OUT=$out
tools/with-display.sh --32 bash -c '
  set -euo pipefail
  host="tools/wine-run.sh build/win32/qzhost.exe"
  dll=build/win32/qzDelay.dll
  $host info "$dll"
  $host gen "$QZ_OUT/input.wav" --kind music --seconds 6 --rate 48000
  $host render "$dll" "$QZ_OUT/input.wav" "$QZ_OUT/output.wav" --tempo 120 --tail 2 $QZ_SETTINGS
  $host gen "$QZ_OUT/impulse.wav" --kind impulse --seconds 3 --rate 48000
  $host render "$dll" "$QZ_OUT/impulse.wav" "$QZ_OUT/impulse-response.wav" --tempo 120 --quiet \
    $QZ_SETTINGS MixL=step:100 MixR=step:100
  $host editor "$dll" --seconds 2 --signal tone --png "$QZ_OUT/editor-32.png" $QZ_SETTINGS
'
# The same editor in a Wine prefix without Arial (nor the README's mapping to Liberation Sans):
# the peak text then gets whatever face Wine substitutes.
QZ_NO_ARIAL=1 WINEPREFIX="$root/build/wineprefix-no-arial" tools/with-display.sh \
  tools/wine-run.sh build/win32/qzhost.exe editor build/win32/qzDelay.dll --seconds 2 --signal tone \
  --png "$out/editor-no-arial.png" $QZ_SETTINGS
# The 64-bit DLL in a 64-bit host under wine64: the same render, the editor in its window.
tools/with-display.sh --64 bash -c '
  set -euo pipefail
  host="tools/wine-run.sh build/win64/qzhost.exe"
  dll=build/win64/qzDelay.dll
  $host info "$dll" | grep -E "^(release|magic|uniqueID):"
  $host render "$dll" "$QZ_OUT/input.wav" "$QZ_OUT/output-64.wav" --tempo 120 --tail 2 --quiet $QZ_SETTINGS
  $host editor "$dll" --seconds 2 --signal tone --png "$QZ_OUT/editor-64.png" $QZ_SETTINGS
'
if cmp -s "$out/output.wav" "$out/output-64.wav"; then
  echo "64-bit DLL: the processed music is identical to the 32-bit DLL's, sample for sample"
else
  echo "64-bit DLL: the processed music DIFFERS from the 32-bit DLL's" >&2
  exit 1
fi

# The LV2 bundle's editor on Linux, on private displays: in our UI host with a tone playing, then
# in the real hosts (their checks run as they go).
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$(nproc)" --target qzDelay_lv2_bundle lv2_ui_shot qzDelay_vst3 qzvst3host >/dev/null
QZ_PRESET_DIR="$root/$out/lv2-presets" tests/lv2/private_display.sh build/native/tests/lv2/lv2_ui_shot \
  build/native/lv2-bundles/qzDelay.lv2 "$out/editor-linux.png" --seconds 2 --tone 0.5 $QZ_SETTINGS
# The VST 3 bundle's view on Linux in our VST 3 host's X window, idled by its run loop.
QZ_PRESET_DIR="$root/$out/lv2-presets" tests/lv2/private_display.sh build/native/qzvst3host editor \
  build/native/vst3-bundles/qzDelay.vst3 --seconds 2 --png "$out/editor-vst3-linux.png"
tests/lv2/private_display.sh python3 tests/lv2/real_host_uis.py --bundle build/native/lv2-bundles/qzDelay.lv2 \
  --vst3 build/native/vst3-bundles/qzDelay.vst3 --work "$root/build/demo-real-hosts" --shots "$out"

# Pictures: the impulse response of both channels and a spectrogram of the processed music.
sox "$out/impulse-response.wav" -t dat - 2>/dev/null | awk '!/^;/ { print $1, $2, $3 }' > "$out/impulse-response.dat"
gnuplot <<GP
set terminal pngcairo size 1000,520 font "DejaVu Sans,10" background rgb "#1e2227"
set output "$out/impulse-response.png"
set border lc rgb "#9aa4ad"; set key textcolor rgb "#e8ecef"; set grid lc rgb "#3a4047"
set title "qz:Delay impulse response (dotted 1/8 left, 1/8 right at 120 BPM, cross-feed 30 %)" tc rgb "#e8ecef"
set xlabel "time (s)" tc rgb "#c9d1d8"; set ylabel "amplitude" tc rgb "#c9d1d8"
set multiplot layout 2,1
plot "$out/impulse-response.dat" using 1:2 with impulses lc rgb "#f0b429" title "left"
plot "$out/impulse-response.dat" using 1:3 with impulses lc rgb "#4fb3d9" title "right"
unset multiplot
GP
rm -f "$out/impulse-response.dat"
sox "$out/output.wav" -n spectrogram -x 1000 -y 400 -t "qz:Delay output" -o "$out/spectrogram.png"

echo
echo "input music:        $root/$out/input.wav"
echo "processed music:    $root/$out/output.wav"
echo "impulse response:   $root/$out/impulse-response.wav"
echo "impulse plot:       $root/$out/impulse-response.png"
echo "spectrogram:        $root/$out/spectrogram.png"
echo "editor, 32-bit:     $root/$out/editor-32.png"
echo "editor, 64-bit:     $root/$out/editor-64.png"
echo "editor, no Arial:   $root/$out/editor-no-arial.png"
echo "editor, Linux:      $root/$out/editor-linux.png (LV2 UI), jalv-gtk3.png, ardour.png, ardour-reloaded.png"
echo "VST 3, Linux:       $root/$out/editor-vst3-linux.png (our VST 3 host), ardour-vst3.png (Ardour's plug-in window)"
