#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's own prefix, and a virtual display
# when none is set. Used by CTest as the cross-compiling emulator and by the scripts.
# The word size (and with it the prefix) comes from the program run, or QZ_WORDSIZE.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/tools/wine-env.sh"
qz_wine_env "$@"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Several first runs may race to create the prefix: one does it, the others wait.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    # A bare prefix has no Arial: use its metric twin, as a Windows machine would measure it
    # (as the README tells users to), except in a prefix kept without Arial (QZ_NO_ARIAL=1).
    if [ "${QZ_NO_ARIAL:-0}" != 1 ]; then
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
        /d 'Liberation Sans' /f >/dev/null 2>&1 || true
    fi
    # With no window manager on the virtual display, Wine waits two seconds for every managed
    # window it hides or destroys: the desktop tests' windows are left unmanaged (each program
    # apart, so that the programs running beside them keep theirs as they are).
    for program in controls_window_tests editor_window_tests editor_command_tests editor_text_tests \
        editor_paint_tests; do
      wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program.exe\\X11 Driver" /v Managed /t REG_SZ \
        /d N /f >/dev/null 2>&1 || true
    done
    wineserver -w || true
  fi
  flock -u 9
fi

if [ -z "${DISPLAY:-}" ]; then
  # A private Xvfb for this program alone.
  exec xvfb-run -a -s "-screen 0 1024x768x24" wine "$@"
fi
exec wine "$@"
