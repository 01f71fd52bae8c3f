#!/usr/bin/env bash
# Builds bench_crawlerlinks and runs it on an X server of its own with a
# window manager (bench/xsession.sh); arguments go to bench_crawlerlinks.
# Installs the X Damage extension's client library, which sees the
# program's frames, when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/build.sh"
bench_build bench_crawlerlinks libxcb-damage0-dev
"$root/bench/xsession.sh" "$build/bench/crawlerlinks/bench_crawlerlinks" "$@"
