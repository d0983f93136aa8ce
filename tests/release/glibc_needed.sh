#!/usr/bin/env bash
# The README promises glibc 2.35 (Debian 12, Ubuntu 22.04): each module given asks for nothing
# newer. A missing module fails too.
#   tests/release/glibc_needed.sh MODULE...
set -euo pipefail
for module in "$@"; do
  [ -f "$module" ] || { echo "FAIL: no $module"; exit 1; }
  newest=$(objdump -T "$module" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)
  [ "$(printf '%s\nGLIBC_2.35\n' "$newest" | sort -V | tail -1)" = GLIBC_2.35 ] ||
    { echo "FAIL: $module needs $newest, newer than the README's glibc 2.35"; exit 1; }
  echo "ok: $module needs $newest at most"
done
