#!/usr/bin/env bash
# Starts the local service (seeding the demo library on first run), then the
# desktop app pointed at it. Closing the app stops the service.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD="${BUILD:-build}"
LISTEN="${SERVICE_LISTEN:-127.0.0.1:8787}"
DATA="${SONVERA_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/sonvera-service}"
SERVICE="$ROOT/$BUILD/service/sonvera-service"
APP="$ROOT/$BUILD/host/sonvera-app"

mkdir -p "$DATA"
# Prints the demo account's password the first time only.
"$SERVICE" demo --data "$DATA"

LOG="$DATA/service.log"
"$SERVICE" serve --listen "$LISTEN" --data "$DATA" --client-dir "$ROOT/client/dist" \
  --public-url "http://$LISTEN" >>"$LOG" 2>&1 &
SERVICE_PID=$!
trap 'kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true' EXIT INT TERM

for _ in $(seq 1 100); do
  if ! kill -0 "$SERVICE_PID" 2>/dev/null; then
    echo "The local service did not start; see $LOG" >&2
    tail -n 20 "$LOG" >&2
    exit 1
  fi
  if (exec 3<>"/dev/tcp/${LISTEN%:*}/${LISTEN##*:}") 2>/dev/null; then break; fi
  sleep 0.1
done
echo "Local service: http://$LISTEN (log: $LOG)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found, so the desktop window cannot open."
  echo "Use the app in a browser at http://$LISTEN instead; press Ctrl+C to stop."
  wait "$SERVICE_PID"
  exit 0
fi

"$APP"
