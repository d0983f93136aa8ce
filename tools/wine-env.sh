# Sourced by the Wine scripts. Picks the word size and its own Wine prefix: the word size of
# the first Windows program among the arguments, else QZ_WORDSIZE (32 or 64), else 32. A 32-bit
# build runs in a 32-bit prefix (build/wineprefix), a 64-bit build in a 64-bit one
# (build/wineprefix64); WINEPREFIX, when set, is used as given.

# The word size of a Windows program (32 or 64), or nothing for any other file.
qz_pe_wordsize() {
  local file=$1 offset machine
  [ -f "$file" ] && [ "$(head -c 2 "$file" 2>/dev/null)" = "MZ" ] || return 0
  offset=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
  machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$file" | tr -d ' ')
  case "$machine" in
    014c) echo 32 ;;
    8664) echo 64 ;;
  esac
}

# The architecture a prefix was made for (win32 or win64), or nothing before it exists.
qz_prefix_arch() {
  [ -f "$1/system.reg" ] || return 0
  sed -n 's/^#arch=//p' "$1/system.reg" 2>/dev/null | head -1
}

qz_wine_env() {  # the command's arguments
  local root arg size="" arch
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  for arg in "$@"; do
    size=$(qz_pe_wordsize "$arg")
    [ -n "$size" ] && break
  done
  size=${size:-${QZ_WORDSIZE:-32}}
  case "$size" in
    32) WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix} ;;
    64) WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix64} ;;
    *) echo "wine: word size must be 32 or 64, not '$size'" >&2; return 2 ;;
  esac
  # A prefix keeps the architecture it was made with; a 64-bit one runs 32-bit programs too.
  arch=$(qz_prefix_arch "$WINEPREFIX")
  if [ "$size" = 64 ] && [ "$arch" = win32 ]; then
    echo "wine: $WINEPREFIX is a 32-bit prefix and cannot run 64-bit programs" >&2
    return 2
  fi
  WINEARCH=${arch:-win$size}
  QZ_WORDSIZE=$size
  export QZ_WORDSIZE WINEARCH WINEPREFIX
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
}
