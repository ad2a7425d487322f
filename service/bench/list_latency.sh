#!/usr/bin/env bash
# Library-list latency at 64 concurrent connections on loopback with 200
# items: seeds a data folder, starts the service, runs wrk three times — the
# full answer (from the service's cache), the 304 answer to a client that
# holds the current ETag, and the same bytes as a static file served by the
# same service — and prints p50/p99, the throughput ratio and the service's
# peak resident memory.
# Usage: service/bench/list_latency.sh [BUILD_DIR]   (default build/service)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/service}"
ITEMS="${ITEMS:-200}"
export ITEMS
CONNECTIONS="${CONNECTIONS:-64}"
DURATION="${DURATION:-10s}"

# shellcheck source=start_service.sh
source "$ROOT/service/bench/start_service.sh"

mkdir -p "$work/static"
echo '<!doctype html>' >"$work/static/index.html"
start_service "$BUILD" --client-dir "$work/static"

curl -s -D "$work/list.head" -H "Authorization: $SONVERA_TOKEN" "http://127.0.0.1:$port/audio/" \
  -o "$work/static/list.json"
bytes="$(wc -c <"$work/static/list.json")"
etag="$(awk 'tolower($1)=="etag:"{print $2}' "$work/list.head" | tr -d '\r')"
echo "GET /audio/ with $ITEMS items: $bytes bytes per answer, ETag $etag"

# run NAME URL [ETAG]: one wrk run; prints its line and keeps its req/s in $rps.
run() {
  local name="$1" url="$2"
  SONVERA_ETAG="${3:-}" wrk -t"$(( CONNECTIONS < 2 ? 1 : 2 ))" -c"$CONNECTIONS" -d"$DURATION" \
    --latency -s "$ROOT/service/bench/auth_header.lua" "$url" >"$work/wrk.out"
  local p50 p99 non2xx
  p50="$(awk '$1=="50%"{print $2}' "$work/wrk.out")"
  p99="$(awk '$1=="99%"{print $2}' "$work/wrk.out")"
  rps="$(awk '/Requests\/sec/{print $2}' "$work/wrk.out")"
  non2xx="$(awk '/Non-2xx/{print $NF}' "$work/wrk.out")"
  echo "$name: p50 $p50  p99 $p99  ${rps} req/s  (${CONNECTIONS} connections)${non2xx:+  non-2xx: $non2xx}"
}

run "library list, full answer" "http://127.0.0.1:$port/audio/"
full_rps="$rps"
run "library list, 304 Not Modified (goal p99 < 5 ms)" "http://127.0.0.1:$port/audio/" "$etag"
run "same bytes as a static file" "http://127.0.0.1:$port/list.json"
static_rps="$rps"
awk -v f="$full_rps" -v s="$static_rps" \
  'BEGIN{printf "static file / full list throughput: %.2fx (goal within 1.5x)\n", s/f}'
echo "service peak resident memory: $(awk '/VmHWM/{print $2, $3}' "/proc/$server_pid/status")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
