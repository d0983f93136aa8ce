#!/usr/bin/env bash
# The bundle's Turtle files against the LV2 vocabularies that lv2-dev installs (lv2_validate runs
# sord_validate with them), and each file on its own through sordi, the parser.
set -euo pipefail
bundle=$(cd "$1" && pwd)  # sordi takes files by absolute paths only
files=("$bundle/manifest.ttl" "$bundle/qzDelay.ttl" "$bundle/presets.ttl")
out=$(lv2_validate "${files[@]}" 2>&1) || { echo "$out"; exit 1; }
echo "$out" | grep -v '^Skipping file'
echo "$out" | grep -q 'Found 0 errors' || exit 1
for f in "${files[@]}"; do
  sordi "$f" >/dev/null || { echo "FAIL: $f does not parse"; exit 1; }
done
[ -f "$bundle/qzDelay.so" ] || { echo "FAIL: no qzDelay.so in $bundle"; exit 1; }
# The README promises glibc 2.35 (Debian 12, Ubuntu 22.04): the modules ask for nothing newer.
# The UI's module is there when the manifest names it.
modules=(qzDelay.so)
grep -q qzDelay_ui.so "$bundle/manifest.ttl" && modules+=(qzDelay_ui.so)
for module in "${modules[@]}"; do
  [ -f "$bundle/$module" ] || { echo "FAIL: no $module in $bundle"; exit 1; }
  newest=$(objdump -T "$bundle/$module" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)
  [ "$(printf '%s\nGLIBC_2.35\n' "$newest" | sort -V | tail -1)" = GLIBC_2.35 ] ||
    { echo "FAIL: $module needs $newest, newer than the README's glibc 2.35"; exit 1; }
done
echo "ok: the bundle validates"
