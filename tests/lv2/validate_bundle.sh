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
# No module of the bundle asks for a glibc newer than the README's; the UI's module is there
# when the manifest names it.
modules=("$bundle/qzDelay.so")
grep -q qzDelay_ui.so "$bundle/manifest.ttl" && modules+=("$bundle/qzDelay_ui.so")
"$(dirname "$0")/../release/glibc_needed.sh" "${modules[@]}"
echo "ok: the bundle validates"
