#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian bookworm machine.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  cmake make g++ git python3
  googletest libgtest-dev
  mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 fonts-liberation xvfb xauth x11-utils xdotool imagemagick
  sox libsox-fmt-all valgrind clang clang-format libclang-rt-14-dev gnuplot-nox
  fp-utils-3.2.2
  lv2-dev liblilv-dev lilv-utils sordi jalv jackd2 pkg-config file
  g++-aarch64-linux-gnu qemu-user-static
  dpf-source ardour qtractor libgtk-3-dev libx11-dev libxext-dev libxtst-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core xdg-utils libpng-dev
  calf-plugins lsp-plugins-lv2 zam-plugins
)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi
for p in "${packages[@]}"; do
  name=${p%%:*}; arch=${p#*:}; [ "$arch" = "$p" ] && arch=""
  if [ -n "$arch" ]; then q="$name:$arch"; else q="$name"; fi
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  echo "setup: installing ${missing[*]:-(package lists)}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  [ ${#missing[@]} -gt 0 ] && $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all build and test dependencies present"
