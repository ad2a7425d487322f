# Sourced by the HTTP benchmarks: gives them a scratch folder $work (removed
# on exit, with the service stopped) and
#   start_service BUILD [serve options...]
# which seeds $work/data (200 items unless ITEMS says otherwise), starts the
# service on a free loopback port, and sets SONVERA_TOKEN, port and
# server_pid. SERVICE_BIN runs another build of the service (side-by-side
# comparisons).
server_pid=""
start_service() {
  local build="$1"
  shift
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

work="$(mktemp -d)"
cleanup() {
  stop_service
  if declare -F stop_nginx >/dev/null; then stop_nginx; fi
  if declare -F stop_pg >/dev/null; then stop_pg; fi
  rm -rf "$work"
}
trap cleanup EXIT
