#!/usr/bin/env bash
# Development: the local service, the Vite dev server with hot reload, and a
# host build that loads the page from the dev server instead of its bundle.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD="${BUILD:-build}"
LISTEN="${SERVICE_LISTEN:-127.0.0.1:8787}"
DATA="${SONVERA_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/sonvera-service}"

cmake -S host -B "$BUILD/host-dev" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONVERA_DEV=ON >/dev/null
cmake --build "$BUILD/host-dev" -j "${JOBS:-$(nproc)}"

mkdir -p "$DATA"
"$BUILD/service/sonvera-service" demo --data "$DATA"
"$BUILD/service/sonvera-service" serve --listen "$LISTEN" --data "$DATA" \
  --allow-origin http://localhost:5173 --allow-origin http://127.0.0.1:5173 &
SERVICE_PID=$!
(cd client && VITE_BACKEND_URL="http://$LISTEN" npx vite --port 5173 --strictPort) &
VITE_PID=$!
trap 'kill $SERVICE_PID $VITE_PID 2>/dev/null || true' EXIT INT TERM
sleep 2
"$BUILD/host-dev/sonvera-app"
