#!/usr/bin/env bash
# Builds bench_submission and runs it on an X server of its own with a window
# manager (bench/xsession.sh); arguments go to bench_submission. Installs
# Debian's python3, which runs the reference, and the X Damage extension's
# client library, which sees the program's frames, when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/build.sh"
bench_build bench_submission python3 libxcb-damage0-dev
"$root/bench/xsession.sh" "$build/bench/submission/bench_submission" "$@"
