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
# The README promises glibc 2.35 (Debian 12, Ubuntu 22.04): the module asks for nothing newer.
newest=$(objdump -T "$bundle/qzDelay.so" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)
[ "$(printf '%s\nGLIBC_2.35\n' "$newest" | sort -V | tail -1)" = GLIBC_2.35 ] ||
  { echo "FAIL: qzDelay.so needs $newest, newer than the README's glibc 2.35"; exit 1; }
echo "ok: the bundle validates"
