# Sourced by scripts that need a PostgreSQL server of their own (the cluster
# end-to-end run, the benchmarks): a fresh cluster from Debian's packages in
# a new folder under /tmp, listening only on a Unix socket in that folder.
# As root, the cluster belongs to "nobody" (the server refuses root), so the
# folder sits where that user can reach it.
#   start_pg     sets PG_URL (postgresql://…), PG_DIR and PG_PID
#   stop_pg      stops the server and removes the folder
PG_PID=""
PG_URL=""
PG_DIR=""
start_pg() {
  local dir bin
  bin="${SONVERA_PG_BINDIR:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
  if [ ! -x "$bin/postgres" ] || [ ! -x "$bin/initdb" ]; then
    echo "the PostgreSQL server is not installed (scripts/install-deps.sh)" >&2
    return 1
  fi
  dir="$(mktemp -d /tmp/sonvera-pg.XXXXXX)"
  PG_DIR="$dir"
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$dir"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  (cd "$dir" && "${as[@]}" "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C \
    --no-sync >"$dir/initdb.log" 2>&1) || { cat "$dir/initdb.log" >&2; return 1; }
  (cd "$dir" && exec "${as[@]}" "$bin/postgres" -D "$dir/data" -k "$dir" -c listen_addresses= \
    -c max_connections=200 -c shared_buffers=64MB >"$dir/server.log" 2>&1) &
  PG_PID=$!
  for _ in $(seq 1 300); do
    if "$bin/pg_isready" -q -h "$dir" -U postgres; then
      PG_URL="postgresql:///postgres?host=$dir&user=postgres"
      return 0
    fi
    kill -0 "$PG_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$dir/server.log" >&2
  return 1
}

stop_pg() {
  if [ -n "$PG_PID" ]; then
    # SIGINT: the server's fast shutdown.
    kill -INT "$PG_PID" 2>/dev/null || true
    wait "$PG_PID" 2>/dev/null || true
  fi
  PG_PID=""
  if [ -n "$PG_DIR" ]; then rm -rf "$PG_DIR"; fi
  PG_DIR=""
}
