#!/usr/bin/env bash
# End-to-end tests: builds the client for a private service instance, seeds a
# fresh data folder with the demo library, serves both from one origin and runs
# Playwright in Debian's Chromium. Extra arguments go to Playwright.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD="${BUILD:-build}"
# A port nobody listens on, unless one is given.
PORT="${E2E_PORT:-}"
if [ -z "$PORT" ]; then
  for _ in $(seq 1 50); do
    candidate=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then PORT=$candidate; break; fi
  done
fi
ORIGIN="http://127.0.0.1:$PORT"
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

echo "e2e: building the client for $ORIGIN"
(cd client && VITE_BACKEND_URL="$ORIGIN" npx vite build --outDir "$DIST" --emptyOutDir --logLevel warn)

seed="$("$SERVICE" demo --data "$DATA/data")"
E2E_EMAIL="$(sed -n 's/^Email: //p' <<<"$seed")"
E2E_PASSWORD="$(sed -n 's/^Password: //p' <<<"$seed")"
if [ -z "$E2E_EMAIL" ] || [ -z "$E2E_PASSWORD" ]; then
  echo "e2e: could not read the demo account from 'sonvera-service demo'" >&2
  exit 1
fi
export E2E_EMAIL E2E_PASSWORD E2E_BASE_URL="$ORIGIN" E2E_DATA="$DATA/data" E2E_SERVICE="$SERVICE"

"$SERVICE" serve --listen "127.0.0.1:$PORT" --data "$DATA/data" --client-dir "$DIST" \
  --public-url "$ORIGIN" >"$LOG" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 1 100); do
  if grep -q "Listening on" "$LOG" 2>/dev/null; then break; fi
  if ! kill -0 "$SERVICE_PID" 2>/dev/null; then cat "$LOG" >&2; exit 1; fi
  sleep 0.1
done

status=0
(cd client && npx playwright test --output "$DATA/test-results" "$@") || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- service log (last 60 lines)"
  tail -n 60 "$LOG"
fi
exit "$status"
