#!/bin/bash
# Runs a command on a display of its own: Xvfb with the openbox window
# manager, both ended when the command ends.
#   bench/withx.sh build/bench/sessions/bench_sessions --runs 7
set -euo pipefail
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
status=0
"$@" || status=$?
kill "$wm" "$xvfb" 2>/dev/null || true
wait "$wm" "$xvfb" 2>/dev/null || true
exit $status
