# Sourced by ./run: the demo web's port, the application directory laid out
# for it, its database update, and the demo web itself.

# The port every demo address of the default application directory names.
corvanti_default_demo_port=8741

# corvanti_demo_port: prints the demo web's port, CORVANTI_DEMO_PORT or 8741;
# returns 1, saying why, when CORVANTI_DEMO_PORT is no port number.
corvanti_demo_port() {
  local port=${CORVANTI_DEMO_PORT:-$corvanti_default_demo_port}
  if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
    echo "CORVANTI_DEMO_PORT must be a port number from 1 to 65535, not \"$port\"." >&2
    return 1
  fi
  echo $((10#$port))
}

# corvanti_retarget_demo <file> <port> [packlist program]: makes the demo
# web's address in a text file, or in a packed list when the packer is
# given, name <port>.
corvanti_retarget_demo() {
  local file=$1 port=$2 packlist=${3:-}
  [ "$port" = "$corvanti_default_demo_port" ] && return 0
  local from="127\\.0\\.0\\.1:$corvanti_default_demo_port" to="127.0.0.1:$port"
  if [ -z "$packlist" ]; then
    sed -i "s/$from/$to/g" "$file"
    return 0
  fi
  "$packlist" unpack "$file" "$file.text"
  sed -i "s/$from/$to/g" "$file.text"
  "$packlist" pack "$file.text" "$file"
  rm -f "$file.text"
}

# corvanti_layout_appdir <staged appdir> <appdir> <port> <packlist program>:
# copies the default application directory into <appdir>, its settings and
# demo databases naming the demo web on <port>. Files already there are
# never overwritten.
corvanti_layout_appdir() {
  local staged=$1 appdir=$2 port=$3 packlist=$4
  local fresh file
  fresh=$(mktemp -d)
  cp -r "$staged/." "$fresh/"
  for file in "$fresh/corvanti.ini" "$fresh/data/batch.mvd"; do
    if [ -f "$file" ]; then corvanti_retarget_demo "$file" "$port"; fi
  done
  for file in "$fresh"/data/*.mvc; do
    if [ -f "$file" ]; then corvanti_retarget_demo "$file" "$port" "$packlist"; fi
  done
  mkdir -p "$appdir"
  cp -rn "$fresh/." "$appdir/"
  rm -rf "$fresh"
  local laid
  laid=$(grep -o '127\.0\.0\.1:[0-9]*' "$appdir/corvanti.ini" 2>/dev/null | head -n 1 || true)
  if [ -n "$laid" ] && [ "$laid" != "127.0.0.1:$port" ]; then
    echo "Note: $appdir was laid out for a demo web on $laid; its settings and demo databases still name it." >&2
  fi
}

# corvanti_demo_update <build folder> <port>: prints the demo web's update
# archive, whose databases name the demo web on <port>.
corvanti_demo_update() {
  local build=$1 port=$2
  if [ "$port" = "$corvanti_default_demo_port" ]; then
    echo "$build/tools/ultrane.mvc"
    return 0
  fi
  local dir="$build/demoweb-$port"
  local name entries=()
  mkdir -p "$dir/data"
  for name in data engines; do
    cp "$build/tools/update/$name.mvc" "$dir/data/$name.mvc"
    corvanti_retarget_demo "$dir/data/$name.mvc" "$port" "$build/tools/packlist/packlist"
    entries+=("data/$name.mvc=$dir/data/$name.mvc")
  done
  "$build/tools/makeupdate" "$dir/ultrane.mvc" "${entries[@]}"
  echo "$dir/ultrane.mvc"
}

# corvanti_start_demoweb <demoweb program> <port> <log file> [more arguments]
# Sets corvanti_demoweb_pid when the demo web runs. When it cannot start it
# says why on the terminal and returns 1: submissions would otherwise go to
# whatever else listens on the port.
corvanti_start_demoweb() {
  local program=$1 port=$2 log=$3
  shift 3
  corvanti_demoweb_pid=
  "$program" "$port" "$@" >"$log" 2>&1 &
  local pid=$!
  local tries
  for tries in $(seq 50); do
    grep -q '^Demo web at ' "$log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    corvanti_demoweb_pid=$pid
    return 0
  fi
  wait "$pid" 2>/dev/null || true
  echo "The demo web did not start: $(tail -n 1 "$log")" >&2
  if grep -q 'cannot listen' "$log"; then
    echo "Port $port is taken by another program. Stop that program, or choose a free port for the demo web:" >&2
    echo "  CORVANTI_DEMO_PORT=<port> ./run" >&2
  fi
  return 1
}
