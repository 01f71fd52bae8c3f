#!/usr/bin/env bash
# Builds bench_spider and runs it on an X server of its own with a window
# manager (bench/xsession.sh); arguments go to bench_spider. Installs wget,
# which the program is set beside, and the X Damage extension's client
# library, which sees the program's frames, when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/build.sh"
bench_build bench_spider wget libxcb-damage0-dev
"$root/bench/xsession.sh" "$build/bench/spider/bench_spider" "$@"
