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
LOG="$DATA/service.log"
# Prints the demo account's e-mail and password the first time only; kept
# until the window is up, so that the build's output cannot scroll them away.
# Its narration of the demo items goes to the service's log.
if ! SIGN_IN="$("$SERVICE" demo --data "$DATA" 2>>"$LOG")"; then
  echo "The demo library could not be set up; see $LOG" >&2
  tail -n 20 "$LOG" >&2
  exit 1
fi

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

sign_in_details() {
  echo
  echo "Sign in as the demo account:"
  if [ -n "$SIGN_IN" ]; then
    sed 's/^/  /' <<<"$SIGN_IN"
    echo "  (the password is shown this once: note it)"
  else
    echo "  Email: demo@sonvera.local (with the password shown on the first run)"
  fi
  echo "For a new password: $SERVICE demo --reset-password --data $DATA"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found, so the desktop window cannot open."
  echo "Use the app in a browser at http://$LISTEN instead; press Ctrl+C to stop."
  sign_in_details
  wait "$SERVICE_PID"
  exit 0
fi

# The desktop's libraries report what they miss on a bare or headless
# session (no session bus for settings, no accessibility bus, media plugins
# not installed), often hundreds of times, and the host notes every route
# it answers with the start page. All of it goes to the app's log; only
# other lines reach the terminal.
APP_LOG="$DATA/app.log"
HARMLESS='^[[:space:]]*$|dconf-(WARNING|CRITICAL)|D-Bus|dbus-launch|dbind-WARNING|AT-SPI|accessibility bus'
HARMLESS+='|GStreamer|WebVTT encoder|libEGL warning|MESA|Fontconfig|GLib-GIO-(WARNING|CRITICAL)'
HARMLESS+='|Gtk-(WARNING|Message)|^Asset `.*` not found; fallback to '
# GTK's file chooser says this twice each time it closes.
HARMLESS+="|assertion 'WIDGET_REALIZED_FOR_EVENT"
: >"$APP_LOG"
"$APP" 2> >(tee -a "$APP_LOG" | grep --line-buffered -Ev "$HARMLESS" >&2) &
APP_PID=$!

# Waits (up to 20 s) until the window is on screen.
for i in $(seq 100); do
  kill -0 "$APP_PID" 2>/dev/null || break
  if command -v xdotool >/dev/null && [ -n "${DISPLAY:-}" ]; then
    xdotool search --onlyvisible --pid "$APP_PID" --name '^Sonvera$' >/dev/null 2>&1 && break
  elif [ "$i" -ge 15 ]; then
    break
  fi
  sleep 0.2
done
if kill -0 "$APP_PID" 2>/dev/null; then
  echo "The Sonvera window is open (its log: $APP_LOG); closing it stops the service."
  sign_in_details
fi
status=0
wait "$APP_PID" || status=$?
exit "$status"
