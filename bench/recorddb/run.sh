#!/usr/bin/env bash
# Builds and runs the record database benchmark; arguments go to the program.
# Installs SQLite's development package first when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/build.sh"
bench_build bench_recorddb libsqlite3-dev
"$build/bench/recorddb/bench_recorddb" "$@"
