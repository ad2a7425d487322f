#!/usr/bin/env bash
# Library-list latency at 64 concurrent connections on loopback with 200
# items: seeds a data folder, starts the service, runs wrk, prints p50/p99.
# Usage: service/bench/list_latency.sh [BUILD_DIR]   (default build/service)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/service}"
ITEMS="${ITEMS:-200}"
CONNECTIONS="${CONNECTIONS:-64}"
DURATION="${DURATION:-10s}"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

SONVERA_TOKEN="$("$BUILD/bench/sonvera_bench_seed" "$work/data" "$ITEMS")"
export SONVERA_TOKEN

# A free port chosen by the kernel.
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
"$BUILD/sonvera-service" serve --listen "127.0.0.1:$port" --data "$work/data" \
  --rate-limit 0 --quiet >"$work/serve.out" 2>"$work/serve.err" &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q "^Listening on" "$work/serve.out" 2>/dev/null && break
  sleep 0.1
done
grep -q "^Listening on" "$work/serve.out" || { cat "$work/serve.err"; echo "service did not start"; exit 1; }

bytes="$(curl -s -H "Authorization: $SONVERA_TOKEN" "http://127.0.0.1:$port/audio/" | wc -c)"
echo "GET /audio/ with $ITEMS items: $bytes bytes per answer"
wrk -t"$(( CONNECTIONS < 2 ? 1 : 2 ))" -c"$CONNECTIONS" -d"$DURATION" --latency -s "$ROOT/service/bench/auth_header.lua" \
  "http://127.0.0.1:$port/audio/" | tee "$work/wrk.out"
p50="$(awk '$1=="50%"{print $2}' "$work/wrk.out")"
p99="$(awk '$1=="99%"{print $2}' "$work/wrk.out")"
rps="$(awk '/Requests\/sec/{print $2}' "$work/wrk.out")"
non2xx="$(awk '/Non-2xx/{print $NF}' "$work/wrk.out")"
echo "library list: p50 $p50  p99 $p99  ${rps} req/s  (${CONNECTIONS} connections, goal p99 < 5 ms)${non2xx:+  non-2xx: $non2xx}"
