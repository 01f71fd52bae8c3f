# Sourced by the benchmarks' run scripts once they have set $root.
# bench_build TARGET [PACKAGE...] installs what the build and the benchmark
# need from Debian when it is missing, configures the build folder ($build:
# $BUILD_DIR, else build/) and builds the target.
source "$root/scripts/deps.sh"
build=${BUILD_DIR:-$root/build}

bench_build() {
  local target=$1
  shift
  corvanti_packages+=("$@")
  corvanti_install_deps
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j4 --target "$target"
}
