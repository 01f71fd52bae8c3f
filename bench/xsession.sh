#!/usr/bin/env bash
# Runs a command on an X server of its own that really draws (Xvfb), with a
# window manager (openbox) that places, frames, maps and unmaps windows as a
# desktop does; both stop when the command ends.
#
#   bench/xsession.sh COMMAND [ARGUMENTS...]
#
# Installs Debian's xvfb, openbox and x11-utils when they are missing. The
# display is the first free one.
set -euo pipefail
source "$(cd "$(dirname "$0")/.." && pwd)/scripts/deps.sh"
corvanti_packages=(xvfb openbox x11-utils)
corvanti_install_deps

work=$(mktemp -d)
xvfb=
wm=
stop() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
read -r number <"$work/display"
export DISPLAY=":$number"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager has taken the screen once it owns the selection for it.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
