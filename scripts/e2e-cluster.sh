#!/usr/bin/env bash
# The end-to-end suite through a balancer: two service instances on one
# private PostgreSQL server, sharing one data folder, behind a private nginx
# running the repo's service/deploy/nginx-two-instances.conf (round-robin;
# its ports replaced). The client is built for nginx's address, so every
# request of a test may go to either instance. Extra arguments go to
# Playwright.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD="${BUILD:-build}"
SERVICE="$ROOT/$BUILD/service/sonvera-service"
[ -x "$SERVICE" ] || { echo "e2e-cluster: $SERVICE is missing; run 'make service' first" >&2; exit 1; }

# shellcheck source=pg-server.sh
source "$ROOT/scripts/pg-server.sh"
# shellcheck source=../service/bench/nginx.sh
source "$ROOT/service/bench/nginx.sh"

RUN="$(mktemp -d /tmp/sonvera-e2e-cluster.XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  stop_nginx
  stop_pg
  if [ "${E2E_KEEP:-}" != "1" ]; then rm -rf "$RUN"; else echo "e2e-cluster: kept $RUN"; fi
}
trap cleanup EXIT

start_pg
# The balancer's port is chosen first: the instances and the client name it.
nginx_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
ORIGIN="http://127.0.0.1:$nginx_port"
echo "e2e-cluster: building the client for $ORIGIN"
(cd client && VITE_BACKEND_URL="$ORIGIN" npx vite build --outDir "$RUN/dist" --emptyOutDir --logLevel warn)

seed="$("$SERVICE" demo --data "$RUN/data" --store "$PG_URL")"
E2E_EMAIL="$(sed -n 's/^Email: //p' <<<"$seed")"
E2E_PASSWORD="$(sed -n 's/^Password: //p' <<<"$seed")"

# Commands the tests run on the service (user add …) reach the same store.
cat >"$RUN/sonvera-service" <<WRAP
#!/bin/sh
exec "$SERVICE" "\$@" --store "$PG_URL"
WRAP
chmod +x "$RUN/sonvera-service"

ports=()
for n in 1 2; do
  "$SERVICE" serve --listen 127.0.0.1:0 --data "$RUN/data" --store "$PG_URL" --client-dir "$RUN/dist" \
    --public-url "$ORIGIN" --rate-limit 0 >"$RUN/instance$n.out" 2>"$RUN/instance$n.log" &
  pids+=($!)
  port=""
  for _ in $(seq 1 300); do
    port="$(sed -n 's|^Listening on http://127\.0\.0\.1:\([0-9][0-9]*\)$|\1|p' "$RUN/instance$n.out")"
    [ -n "$port" ] && break
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$RUN/instance$n.log" >&2; exit 1; }
  ports+=("$port")
done

conf="$(sed -e "s/127.0.0.1:8801/127.0.0.1:${ports[0]}/" -e "s/127.0.0.1:8802/127.0.0.1:${ports[1]}/" \
  service/deploy/nginx-two-instances.conf)"
upstream="$(sed -n '/^upstream/,/^}/p' <<<"$conf")"
server_body="$(sed -n '/^server {/,/^}/p' <<<"$conf" | sed '1d;$d' | grep -v "^  listen ")"
start_nginx "$RUN/nginx" "$nginx_port" "$server_body" "$upstream"
echo "e2e-cluster: instances on ${ports[*]}, balancer on $nginx_port"

export E2E_EMAIL E2E_PASSWORD E2E_BASE_URL="$ORIGIN" E2E_DATA="$RUN/data" E2E_SERVICE="$RUN/sonvera-service"
status=0
(cd client && npx playwright test --output "$RUN/test-results" "$@") || status=$?
for n in 1 2; do
  echo "e2e-cluster: instance $n answered $(grep -c '^[A-Z]* /' "$RUN/instance$n.log" || true) requests"
done
if [ "$status" -ne 0 ]; then
  for n in 1 2; do echo "--- instance $n log (last 30 lines)"; tail -n 30 "$RUN/instance$n.log"; done
fi
exit "$status"
