#!/bin/sh
# Fails when the program given carries or needs ncurses' terminfo library (libtinfo): its
# capabilities come from unibilium, and the static program ships with no GPL code in it.
set -eu
bin=$1
command -v nm >/dev/null || { echo "nm not found"; exit 1; }
found=$(nm "$bin" 2>/dev/null | grep -E ' (_nc_[A-Za-z_]+|setupterm|tigetstr|tigetnum|tigetflag|tparm|tiparm)$' | head -5 || true)
needed=$(readelf -d "$bin" 2>/dev/null | grep -E 'NEEDED.*lib(tinfo|ncurses)' || true)
if [ -n "$found$needed" ]; then
  echo "$bin has ncurses' terminfo library in it:"
  echo "$found$needed"
  exit 1
fi
echo "$bin: no ncurses"
