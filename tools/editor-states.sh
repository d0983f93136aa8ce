#!/usr/bin/env bash
# Screenshots of the Windows editor in six states, for both word sizes, from the DLLs of
# build/win32 and build/win64 under Wine (silence, so that the meters stand still):
#   default; tempo off with both cuts on; Link off with Mute and the output silent; the manual
#   tempo with two factors; Setup B with Bypass; values typed into five boxes.
# Usage: tools/editor-states.sh capture DIR        writes DIR/{32,64}-STATE.png
#        tools/editor-states.sh compare REF DIR    pixels that differ, per picture (0 is equal)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

states=(default cuts-no-tempo link-off-mute-silent manual-tempo setup-b-bypass typed)
settings() {
  case "$1" in
    default) ;;
    cuts-no-tempo) echo "UseTempo=step:0 LowFreq=step:120 HighFreq=step:200" ;;
    link-off-mute-silent) echo "Link=step:0 MuteInpt=step:1 Output=step:-361" ;;
    manual-tempo) echo "UseTempo=step:1 Tempo=step:1400 FactorL=step:9 FactorR=step:15" ;;
    setup-b-bypass | typed) echo "UseTempo=step:0" ;;
  esac
}
script() {
  case "$1" in
    setup-b-bypass) echo "click 10102; click 10100" ;;
    typed) echo "type 10000 250.0; type 10042 1000; type 10060 -7.5; type 10044 0.71; type 10004 66" ;;
    *) echo "wait 0" ;;
  esac
}

run_size() {  # word size, folder: the six runs on the display and Wine server held for them
  for s in "${states[@]}"; do
    # shellcheck disable=SC2046
    tools/wine-run.sh build/win$1/qzhost.exe editor build/win$1/qzDelay.dll --signal silence \
      --seconds 0.5 --do "$(script "$s")" --png "$2/$1-$s.png" $(settings "$s") >/dev/null
  done
}

capture() {  # folder
  mkdir -p "$1"
  local out
  out=$(cd "$1" && pwd)
  for size in 32 64; do env -u DISPLAY tools/with-display.sh --$size "$0" run-size $size "$out"; done
}

compare_folders() {  # reference folder, folder
  local status=0
  for size in 32 64; do
    for s in "${states[@]}"; do
      local n
      n=$(command compare -metric AE "$1/$size-$s.png" "$2/$size-$s.png" null: 2>&1 || true)
      echo "$size-$s: $n"
      [ "$n" = 0 ] || status=1
    done
  done
  return $status
}

case "${1:-}" in
  capture) capture "$2" ;;
  compare) compare_folders "$2" "$3" ;;
  run-size) run_size "$2" "$3" ;;
  *) sed -n '2,8p' "$0" >&2; exit 2 ;;
esac
