# Sourced by ./run: starts the local demo web in the background.

# corvanti_start_demoweb <demoweb program> <port> <log file> [more arguments]
# Sets corvanti_demoweb_pid when the demo web runs. When it cannot start
# (the port is taken, say) it says so on the terminal and returns 0 all the
# same: the program is of use without it.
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
  echo "Is port $port taken? The program starts without the demo web." >&2
}
