# Sourced by the HTTP benchmarks: start_service BUILD WORK [serve options...]
# seeds WORK/data (200 items unless ITEMS says otherwise), starts the service
# on a free loopback port, and sets SONVERA_TOKEN, port and server_pid; the
# caller's EXIT trap should call stop_service. SERVICE_BIN runs another build of
# the service (side-by-side comparisons).
server_pid=""
start_service() {
  local build="$1" work="$2"
  shift 2
  SONVERA_TOKEN="$("$build/bench/sonvera_bench_seed" "$work/data" "${ITEMS:-200}")"
  export SONVERA_TOKEN
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
  "${SERVICE_BIN:-$build/sonvera-service}" serve --listen "127.0.0.1:$port" --data "$work/data" \
    --rate-limit 0 --quiet "$@" >"$work/serve.out" 2>"$work/serve.err" &
  server_pid=$!
  for _ in $(seq 1 100); do
    grep -q "^Listening on" "$work/serve.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q "^Listening on" "$work/serve.out" || { cat "$work/serve.err"; echo "service did not start"; return 1; }
}

stop_service() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
