#!/usr/bin/env bash
# End-to-end tests: seeds a fresh data folder with the demo library, starts a
# private service instance on a port of its own choosing, builds the client for
# that origin, serves both from it and runs Playwright in Debian's Chromium.
# Extra arguments go to Playwright; E2E_PORT names a port instead of any free one.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD="${BUILD:-build}"
SERVICE="$ROOT/$BUILD/service/sonvera-service"

if [ ! -x "$SERVICE" ]; then
  echo "e2e: $SERVICE is missing; run 'make service' first" >&2
  exit 1
fi
shopt -s nullglob
specs=(client/e2e/*.spec.ts)
if [ "${#specs[@]}" -eq 0 ]; then
  echo "e2e: no end-to-end specs yet"
  exit 0
fi

# Everything of one run lives in its own folder, so runs never share a client
# build, a data folder or Playwright's output.
DATA="$(mktemp -d /tmp/sonvera-e2e.XXXXXX)"
DIST="$DATA/dist"
LOG="$DATA/service.log"
cleanup() {
  if [ -n "${SERVICE_PID:-}" ]; then kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; fi
  if [ "${E2E_KEEP:-}" != "1" ]; then rm -rf "$DATA"; else echo "e2e: kept $DATA"; fi
}
trap cleanup EXIT

seed="$("$SERVICE" demo --data "$DATA/data")"
E2E_EMAIL="$(sed -n 's/^Email: //p' <<<"$seed")"
E2E_PASSWORD="$(sed -n 's/^Password: //p' <<<"$seed")"
if [ -z "$E2E_EMAIL" ] || [ -z "$E2E_PASSWORD" ]; then
  echo "e2e: could not read the demo account from 'sonvera-service demo'" >&2
  exit 1
fi

# The service binds before anything is built for its address: a port picked
# first and bound a minute later may be taken by then. Port 0 lets the kernel
# choose; the service prints the one it got. Until the build below fills the
# folder, a placeholder start page satisfies --client-dir.
# The service runs with its default limits, as users meet it: the client's own
# files are not counted, so pages loaded with an empty cache by every test
# from one address do not drain the allowance. The web pages the tests have
# converted are served on loopback, which a shared service refuses to fetch.
mkdir -p "$DIST"
echo '<!doctype html><title>building</title>' >"$DIST/index.html"
"$SERVICE" serve --listen "127.0.0.1:${E2E_PORT:-0}" --data "$DATA/data" --client-dir "$DIST" \
  --allow-private-addresses >"$LOG" 2>&1 &
SERVICE_PID=$!
PORT=""
for _ in $(seq 1 600); do
  PORT="$(sed -n 's|^Listening on http://127\.0\.0\.1:\([0-9][0-9]*\)$|\1|p' "$LOG" 2>/dev/null)"
  if [ -n "$PORT" ]; then break; fi
  if ! kill -0 "$SERVICE_PID" 2>/dev/null; then cat "$LOG" >&2; exit 1; fi
  sleep 0.1
done
if [ -z "$PORT" ]; then
  echo "e2e: the service did not say where it listens" >&2
  cat "$LOG" >&2
  exit 1
fi
ORIGIN="http://127.0.0.1:$PORT"

echo "e2e: building the client for $ORIGIN"
(cd client && VITE_BACKEND_URL="$ORIGIN" npx vite build --outDir "$DIST" --emptyOutDir --logLevel warn)
export E2E_EMAIL E2E_PASSWORD E2E_BASE_URL="$ORIGIN" E2E_DATA="$DATA/data" E2E_SERVICE="$SERVICE"

status=0
(cd client && npx playwright test --output "$DATA/test-results" "$@") || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- service log (last 60 lines)"
  tail -n 60 "$LOG"
fi
exit "$status"
