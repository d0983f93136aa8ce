#!/usr/bin/env bash
# The house format of the C++ sources, from .clang-format at the root (clang-format 14): the
# product's layers and the tests, as git knows them. Without options the files are formatted in
# place; --check changes nothing, lists the files that are not in the house format and fails
# when there is one. Files may be named to take only those.
#   tools/format.sh [--check] [FILE...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
folders=(params engine presets effect controls editor vst2 lv2 clap vst3 resources tests)
format=clang-format-14
command -v "$format" >/dev/null 2>&1 || format=clang-format
command -v "$format" >/dev/null 2>&1 || { echo "format.sh: clang-format 14 is not installed" >&2; exit 1; }

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
fi
[ ${#files[@]} -gt 0 ] || { echo "format.sh: no files"; exit 0; }

if [ $check = 0 ]; then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi
unformatted=0
for file in "${files[@]}"; do
  if ! "$format" --style=file "$file" | cmp -s - "$file"; then
    echo "not in the house format: $file"
    unformatted=$((unformatted + 1))
  fi
done
echo "format: $unformatted of ${#files[@]} files not in the house format"
[ $unformatted -eq 0 ]
