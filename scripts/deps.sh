# Sourced by ./run and ./test: installs the Debian packages the build needs,
# asking apt only when one of them is missing.
# xvfb and openbox: the window tests run under a window manager of their own;
# x11-utils: they ask the window manager what frame it drew.
corvanti_packages=(cmake g++ make pkg-config qt6-base-dev libicu-dev libarchive-dev zlib1g-dev xvfb openbox x11-utils)

# corvanti_install_deps [package...]: the build's packages and those named.
corvanti_install_deps() {
  local missing=()
  local p
  for p in "${corvanti_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
}

# corvanti_build <build folder> [target...]: everything, or only the targets
# named (and what they need).
corvanti_build() {
  local build_dir=$1
  shift
  cmake -S "$corvanti_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  if [ $# -eq 0 ]; then
    cmake --build "$build_dir" -j"$(nproc)"
  else
    cmake --build "$build_dir" -j"$(nproc)" --target "$@"
  fi
}

# corvanti_build_sanitized <build folder>: everything, built by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer. Line tables are all the
# debug information a sanitizer's report needs, and take a fraction of the
# time full debug information takes to build.
corvanti_build_sanitized() {
  local build_dir=$1
  cmake -S "$corvanti_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANTI_SANITIZE=ON \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" >/dev/null
  cmake --build "$build_dir" -j"$(nproc)"
}
