#!/usr/bin/env bash
# Library-list latency at 64 concurrent connections on loopback with 200
# items: seeds a data folder, starts the service and a private nginx that
# serves the same bytes from a file, and alternates wrk runs over four
# answers — the full list (from the service's cache), the 304 answer to a
# client that holds the current ETag, the 401 answer to an unknown token (the
# cost of HTTP alone), and nginx's static file — for ROUNDS rounds. Prints
# every run, then the medians over the rounds as ratios: full p50 / nginx p50
# (goal within 1.5x), the 304's p99 (goal 5 ms) and 304 / 401 throughput.
# SONVERA_STORE=URL seeds and serves that store instead of the data folder's
# SQLite (STORE=postgresql starts a private PostgreSQL server for the run).
# Usage: service/bench/list_latency.sh [BUILD_DIR]   (default build/service)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/service}"
ITEMS="${ITEMS:-200}"
export ITEMS
CONNECTIONS="${CONNECTIONS:-64}"
DURATION="${DURATION:-10s}"
ROUNDS="${ROUNDS:-3}"

# shellcheck source=start_service.sh
source "$ROOT/service/bench/start_service.sh"
# shellcheck source=nginx.sh
source "$ROOT/service/bench/nginx.sh"

# shellcheck source=../../scripts/pg-server.sh
source "$ROOT/scripts/pg-server.sh"
if [ "${STORE:-}" = postgresql ]; then
  start_pg
  export SONVERA_STORE="$PG_URL"
fi
serve_args=()
if [ -n "${SONVERA_STORE:-}" ]; then serve_args=(--store "$SONVERA_STORE"); fi
echo "store: ${SONVERA_STORE:-SQLite in the data folder}"

mkdir -p "$work/static"
echo '<!doctype html>' >"$work/static/index.html"
start_service "$BUILD" "${serve_args[@]}"

curl -s -D "$work/list.head" -H "Authorization: $SONVERA_TOKEN" "http://127.0.0.1:$port/audio/" \
  -o "$work/static/list.json"
bytes="$(wc -c <"$work/static/list.json")"
etag="$(awk 'tolower($1)=="etag:"{print $2}' "$work/list.head" | tr -d '\r')"
echo "GET /audio/ with $ITEMS items: $bytes bytes per answer, ETag $etag"

# nginx's workers run as an unprivileged user when we are root.
chmod a+rx "$work" "$work/static"
chmod a+r "$work/static/list.json"
start_nginx_anywhere "$work/nginx" "location / { root $work/static; }"

# wrk prints latencies as 812.00us, 1.20ms or 1.05s: in milliseconds.
to_ms() {
  awk -v v="$1" 'BEGIN{
    if (v ~ /us$/) { sub(/us$/,"",v); print v/1000 }
    else if (v ~ /ms$/) { sub(/ms$/,"",v); print v+0 }
    else if (v ~ /s$/) { sub(/s$/,"",v); print v*1000 }
    else print v }'
}

# run KEY NAME URL [TOKEN [ETAG]]: one wrk run; prints its line and appends
# "p50 p99 rps" (milliseconds, requests/s) to $work/KEY.runs.
run() {
  local key="$1" name="$2" url="$3" token="${4-$SONVERA_TOKEN}"
  SONVERA_TOKEN="$token" SONVERA_ETAG="${5:-}" wrk -t"$(( CONNECTIONS < 2 ? 1 : 2 ))" \
    -c"$CONNECTIONS" -d"$DURATION" --latency -s "$ROOT/service/bench/auth_header.lua" "$url" \
    >"$work/wrk.out"
  local p50 p99 rps non2xx
  p50="$(awk '$1=="50%"{print $2}' "$work/wrk.out")"
  p99="$(awk '$1=="99%"{print $2}' "$work/wrk.out")"
  rps="$(awk '/Requests\/sec/{print $2}' "$work/wrk.out")"
  non2xx="$(awk '/Non-2xx/{print $NF}' "$work/wrk.out")"
  echo "  $name: p50 $p50  p99 $p99  ${rps} req/s${non2xx:+  non-2xx: $non2xx}"
  echo "$(to_ms "$p50") $(to_ms "$p99") $rps" >>"$work/$key.runs"
}

list="http://127.0.0.1:$port/audio/"
for round in $(seq 1 "$ROUNDS"); do
  echo "round $round ($CONNECTIONS connections, $DURATION each; load average $(cut -d' ' -f1-3 /proc/loadavg))"
  run full "library list, full answer" "$list"
  run nginx "nginx, same bytes from a file" "http://127.0.0.1:$nginx_port/list.json"
  run notmod "library list, 304 Not Modified" "$list" "$SONVERA_TOKEN" "$etag"
  run denied "library list, 401 (unknown token)" "$list" "not-a-session"
done

# median KEY COLUMN: the median over the rounds of one column (1 p50, 2 p99, 3 rps).
median() {
  awk -v c="$2" '{print $c}' "$work/$1.runs" | sort -g |
    awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}
echo "medians over $ROUNDS rounds:"
awk -v f="$(median full 1)" -v n="$(median nginx 1)" \
  'BEGIN{printf "  full answer p50 %.2f ms / nginx p50 %.2f ms: %.2fx (goal within 1.5x)\n", f, n, f/n}'
awk -v p="$(median notmod 2)" -v q="$(median notmod 1)" \
  'BEGIN{printf "  304 p50 %.2f ms, p99 %.2f ms (goal p99 within 5 ms)\n", q, p}'
awk -v a="$(median notmod 3)" -v b="$(median denied 3)" \
  'BEGIN{printf "  304 %.0f req/s / 401 %.0f req/s: %.2f\n", a, b, a/b}'
echo "service peak resident memory: $(awk '/VmHWM/{print $2, $3}' "/proc/$server_pid/status")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
