#!/usr/bin/env bash
# The host without a display: a failure status and one stderr line saying
# that running the application failed, with the cause.
set -u
app="$1"
err=$(mktemp)
trap 'rm -f "$err"' EXIT
HOME=$(dirname "$err") XDG_DATA_HOME=$(dirname "$err")/xdg "$app" 2>"$err" >/dev/null
status=$?
if [ "$status" -eq 0 ]; then
  echo "expected a failure status, got 0"; exit 1
fi
grep -v -e '^Gtk-WARNING' -e '^$' "$err" > "$err.lines" || true
if ! grep -q '^error: running the application failed: cannot open the display$' "$err"; then
  echo "missing fatal line; stderr was:"; cat "$err"; exit 1
fi
echo "status $status; $(grep 'running the application failed' "$err")"
rm -f "$err.lines"
