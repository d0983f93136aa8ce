#!/usr/bin/env bash
# Benchmarks, in one run and side by side.
# Engine section: instructions per frame (callgrind), ns per frame of the engine and of the plain
# scalar reference loop, block-size cost, and the realtime factors of our native renderer, our
# 32-bit and 64-bit DLLs under Wine (each in a prefix of its word size) and sox `echos` on one
# 60 s stereo 48 kHz float file; qz:Delay beside the open-source LV2 delays in one lilv harness;
# the engine through each format's module (VST 2, CLAP, LV2 on Linux) beside the engine alone.
# Presets section: the editor's opening with store files of 28, 500 and 10,000 presets, the
# add-preset save into 500 and 10,000, and the Preset Manager's opening and Save at 28, 500 and
# 10,000 presets, under Wine (32-bit DLL).
# Editor section: what the open editor costs the host's window thread, measured for each DLL by a
# host of our own of the same word size under Wine (tools/bench/editor_bench.cpp), and what the
# Linux editor (the LV2 UI's effect and its X11 window) costs the host's UI thread on a private
# X display (tools/bench/editor_x11_bench.cpp).
# Usage: tools/bench.sh [engine|presets|editor] (all three when none is named).
set -euo pipefail
sections=${1:-all}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
native=build/bench-native
work=build/bench-work
mkdir -p "$work"

build_dlls() {  # targets beside the DLL, for both word sizes
  for size in 32 64; do
    toolchain=$root/cmake/mingw-i686.cmake
    [ "$size" = 64 ] && toolchain=$root/cmake/mingw-x86_64.cmake
    cmake -S . -B build/bench-win$size -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
    cmake --build build/bench-win$size -j"$(nproc)" --target qzDelay "$@" >/dev/null
  done
}

editor_section() {
  echo "== editor under Wine: full repaint as the reference, idles, meter tick, automation, CPU"
  for size in 32 64; do
    local win=build/bench-win$size prefix=$root/build/wineprefix-bench
    [ "$size" = 64 ] && prefix=$root/build/wineprefix-bench64
    echo "-- $size-bit DLL in a $size-bit host"
    WINEPREFIX=$prefix tools/with-display.sh --"$size" \
      "$root/tools/wine-run.sh" "$win/editor_bench.exe" "$win/qzDelay.dll" 5 2>/dev/null
  done
  echo "== the Linux editor (LV2 UI) on X11: full repaint as the reference, idles, meter tick, automation"
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$native" -j"$(nproc)" --target editor_x11_bench >/dev/null
  tests/lv2/private_display.sh "$native/editor_x11_bench" 5
}
if [ "$sections" = editor ]; then
  echo "== building the DLLs and the editor benchmark hosts (release)"
  build_dlls editor_bench
  editor_section
  exit 0
fi

echo "== building (release)"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$(nproc)" --target qzrender qz_engine qz_vst2 qz_editor_logic qz_hostcore qz_params \
  format_bench qzDelay qzDelay_clap >/dev/null
build_dlls qzhost editor_bench
cmake --build build/bench-win32 -j"$(nproc)" --target presets_bench >/dev/null
g++ -O2 -std=c++17 -msse2 -mfpmath=sse -ffp-contract=off -I. tools/bench/engine_bench.cpp \
  -Wl,--start-group "$native"/libqz_hostcore.a "$native"/vst2/libqz_vst2.a "$native"/engine/libqz_engine.a \
  "$native"/editor/libqz_editor_logic.a "$native"/params/libqz_params.a -Wl,--end-group -o "$work/engine_bench"

if [ "$sections" != presets ]; then
echo "== instructions per frame (callgrind, 48 kHz, 512-frame blocks)"
frames=480000
count() {  # settings, mode, block
  local out="$work/callgrind.$1.$2.$3" fn='*runEngine*'
  [ "$2" = count-reference ] && fn='*runReference*'
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$fn" \
    "$work/engine_bench" "$2" "$1" "$frames" "$3" >/dev/null 2>&1
  local ir
  ir=$(grep -E '^(summary|totals):' "$out" | head -1 | awk '{print $2}')
  awk -v ir="$ir" -v n="$frames" 'BEGIN { printf "%.1f", ir / n }'
}
ipf_default=$(count default count 512)
ipf_every=$(count every count 512)
ipf_every32=$(count every count 32)
ipf_reference=$(count every count-reference 512)
echo "engine, default settings:      $ipf_default instructions/frame"
echo "engine, every section on:      $ipf_every instructions/frame (32-frame blocks: $ipf_every32)"
echo "reference loop, every section: $ipf_reference instructions/frame"

echo "== ns per frame (DSP alone, best of several rounds)"
"$work/engine_bench" time

echo "== whole-process render of a 60 s stereo 48 kHz float file, every section on (best of 5)"
"$native/qzrender" gen "$work/in60.wav" --kind music --seconds 60 --rate 48000 >/dev/null
every="DelayL=step:1234 DelayR=step:877 FeedbkL=step:60 FeedbkR=step:45 XfeedL=step:30 XfeedR=step:25
MixL=step:55 MixR=step:40 DiffTime=step:60 DiffAmnt=step:80 LowFreq=step:60 LowQ=step:70
HighFreq=step:230 HighQ=step:120 Output=step:-20 UseTempo=step:0"
wall() {  # wall time of one run, in seconds
  local t0 t1
  t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}
better() { awk -v t="$1" -v best="$2" 'BEGIN { printf "%.4f", (best == "" || t < best) ? t : best }'; }
# The machine is shared: our renderer and sox take turns in every round, each keeps its best.
t_native="" t_sox=""
for _ in 1 2 3 4 5; do
  # shellcheck disable=SC2086
  t_native=$(better "$(wall "$native/qzrender" render "$work/in60.wav" "$work/out_native.wav" --quiet $every)" "$t_native")
  t_sox=$(better "$(wall sox "$work/in60.wav" "$work/out_sox.wav" echos 0.8 0.7 500 0.4)" "$t_sox")
done
# Each DLL in a prefix of its own word size; a first run makes the prefix and warms Wine up.
# Beside each render, the same process with no audio (info), to tell Wine's start-up apart.
dll_render() {  # word size -> best of 3 whole-process renders and best of 3 info runs, in seconds
  local win=build/bench-win$1 prefix=$root/build/wineprefix-bench
  [ "$1" = 64 ] && prefix=$root/build/wineprefix-bench64
  # shellcheck disable=SC2086
  WINEPREFIX=$prefix tools/with-display.sh --"$1" bash -c "
    best() { awk -v a=\"\$1\" -v b=\"\$2\" -v best=\"\$3\" 'BEGIN { t = b - a; if (best == \"\" || t < best) best = t; printf \"%.4f\", best }'; }
    '$root/tools/wine-run.sh' '$win/qzhost.exe' info '$win/qzDelay.dll' >/dev/null 2>&1
    render='' info=''
    for _ in 1 2 3; do
      t0=\$(date +%s.%N)
      '$root/tools/wine-run.sh' '$win/qzhost.exe' render '$win/qzDelay.dll' '$work/in60.wav' '$work/out_dll$1.wav' --quiet $(echo $every) >/dev/null 2>&1
      t1=\$(date +%s.%N)
      '$root/tools/wine-run.sh' '$win/qzhost.exe' info '$win/qzDelay.dll' >/dev/null 2>&1
      t2=\$(date +%s.%N)
      render=\$(best \$t0 \$t1 \"\$render\")
      info=\$(best \$t1 \$t2 \"\$info\")
    done
    echo \$render \$info" 2>/dev/null | tail -1
}
read -r t_dll32 t_info32 < <(dll_render 32)
read -r t_dll64 t_info64 < <(dll_render 64)
cmp -s "$work/out_dll32.wav" "$work/out_dll64.wav" && same="identical" || same="DIFFERENT"
awk -v n="$t_native" -v d="$t_dll32" -v e="$t_dll64" -v i="$t_info32" -v j="$t_info64" -v s="$t_sox" -v same="$same" 'BEGIN {
  printf "native renderer:      %.3f s, %.0fx realtime\n", n, 60 / n
  printf "32-bit DLL, Wine:     %.3f s, %.0fx realtime (best of 3; the same process without audio: %.3f s)\n", d, 60 / d, i
  printf "64-bit DLL, wine64:   %.3f s, %.0fx realtime (best of 3; the same process without audio: %.3f s)\n", e, 60 / e, j
  printf "sox echos:            %.3f s, %.0fx realtime\n", s, 60 / s
  printf "native renderer / sox: %.2fx   32-bit DLL / sox: %.2fx   64-bit DLL / sox: %.2fx\n", s / n, s / d, s / e
  printf "the two DLLs rendered %s files\n", same
}'

echo "== LV2: qz:Delay beside the open-source LV2 delays, in one lilv harness"
cmake --build "$native" -j"$(nproc)" --target qzDelay_lv2_bundle >/dev/null
g++ -O2 -std=c++17 -I. $(pkg-config --cflags lilv-0) tools/bench/lv2_bench.cpp $(pkg-config --libs lilv-0) -o "$work/lv2_bench"
# Each at its defaults, on the same stereo noise; LSP's Artistic Delay with its first tap on (it
# starts with every tap off), ZamDelay (mono) as two instances, one per channel.
LV2_PATH="$root/$native/lv2-bundles:/usr/lib/lv2" "$work/lv2_bench" \
  "qz:Delay (defaults)" urn:orvane:qzDelay -- \
  "qz:Delay (every section)" urn:orvane:qzDelay delayl=123.4 delayr=87.7 feedbkl=60 feedbkr=45 xfeedl=30 \
    xfeedr=25 mixl=55 mixr=40 difftime=60 diffamnt=80 lowfreq=75.7 lowq=0.7 highfreq=3990 highq=1.2 output=-2 usetempo=0 -- \
  "Calf Vintage Delay" http://calf.sourceforge.net/plugins/VintageDelay -- \
  "LSP Artistic Delay stereo" http://lsp-plug.in/plugins/lv2/art_delay_stereo on0=1 -- \
  "ZamDelay x2 (two mono)" urn:zamaudio:ZamDelay x2

echo "== the engine through each format's module, beside the engine alone (Linux, each loaded by path)"
"$native/format_bench" "$native/vst-plugins/qzDelay.so" "$native/clap-plugins/qzDelay.clap" \
  "$native/lv2-bundles/qzDelay.lv2/qzDelay.so"
fi

if [ "$sections" != engine ]; then
  echo "== presets: editor opening, add-preset save and the Preset Manager, under Wine (the DLL's own store code)"
  winpath() { echo "Z:$1" | tr / '\\'; }
  win=build/bench-win32
  # Without a window manager Wine waits two seconds for every managed window it hides: the
  # benchmark's dialogs are left unmanaged, as the desktop tests' are.
  WINEPREFIX=$root/build/wineprefix-bench tools/with-display.sh --32 bash -c "
    '$root/tools/wine-run.sh' reg add 'HKCU\\Software\\Wine\\AppDefaults\\presets_bench.exe\\X11 Driver' \
      /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    '$root/tools/wine-run.sh' '$win/presets_bench.exe' '$(winpath "$root/$win/qzDelay.dll")' \
      '$(winpath "$root/resources/presets/qzDelayVST.ini")' 9" 2>/dev/null
fi

if [ "$sections" = all ]; then editor_section; fi
