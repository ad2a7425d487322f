# Sourced by the HTTP benchmarks: gives them a scratch folder $work (removed
# on exit, with the service stopped) and
#   start_service BUILD [serve options...]
# which seeds $work/data (200 items unless ITEMS says otherwise), starts the
# service on a loopback port it picks as it binds, and sets SONVERA_TOKEN, port and
# server_pid. SERVICE_BIN runs another build of the service (side-by-side
# comparisons).
server_pid=""
start_service() {
  local build="$1"
  shift
  SONVERA_TOKEN="$("$build/bench/sonvera_bench_seed" "$work/data" "${ITEMS:-200}")"
  export SONVERA_TOKEN
  # Port 0: the service binds whatever port is free at that moment and says
  # which; a port probed free beforehand could be taken before it binds.
  "${SERVICE_BIN:-$build/sonvera-service}" serve --listen "127.0.0.1:0" --data "$work/data" \
    --rate-limit 0 --quiet "$@" >"$work/serve.out" 2>"$work/serve.err" &
  server_pid=$!
  port=""
  for _ in $(seq 1 300); do
    port="$(sed -n 's|^Listening on http://127\.0\.0\.1:\([0-9][0-9]*\)$|\1|p' "$work/serve.out" 2>/dev/null)"
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$work/serve.err"; echo "service did not start"; return 1; }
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
