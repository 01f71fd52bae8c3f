#!/usr/bin/env bash
# Builds the program and bench_startup and runs it on an X server of its own
# (bench/xsession.sh); arguments go to bench_startup. Installs xcb's
# development package first when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/build.sh"
bench_build bench_startup libxcb1-dev
"$root/bench/xsession.sh" "$build/bench/startup/bench_startup" --program "$build/app/corvanti" "$@"
