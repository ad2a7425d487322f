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
# shellcheck source=cluster-lib.sh
source "$ROOT/scripts/cluster-lib.sh"

RUN="$(mktemp -d /tmp/sonvera-e2e-cluster.XXXXXX)"
cleanup() {
  stop_cluster
  if [ "${E2E_KEEP:-}" != "1" ]; then rm -rf "$RUN"; else echo "e2e-cluster: kept $RUN"; fi
}
trap cleanup EXIT

start_pg
# The balancer first: the instances and the client name its address.
start_balancer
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
  # The pages the tests convert are served on loopback, which a shared
  # service refuses to fetch.
  start_instance "$n" "$SERVICE" serve --listen 127.0.0.1:0 --data "$RUN/data" --store "$PG_URL" \
    --client-dir "$RUN/dist" --public-url "$ORIGIN" --allow-private-addresses
  ports+=("$instance_port")
done
point_balancer "${ports[0]}" "${ports[1]}"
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
