#!/usr/bin/env bash
# Builds the program and bench_sessions and runs it on an X server of its own
# (bench/xsession.sh); arguments go to bench_sessions. Installs the Damage
# extension's client library first when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/build.sh"
bench_build bench_sessions libxcb-damage0-dev
"$root/bench/xsession.sh" "$build/bench/sessions/bench_sessions" "$@"
