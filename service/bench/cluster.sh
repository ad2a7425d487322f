#!/usr/bin/env bash
# Two sonvera-service instances on one private PostgreSQL server behind a
# private nginx (the repo's service/deploy/nginx-two-instances.conf, its
# ports replaced), sharing one data folder, each on CLUSTER_CORES cores of
# its own (taskset). cluster.py then measures conversions per minute with
# one instance and with two, and runs the fault test: 20 documents, the first
# instance killed with SIGKILL mid-conversion, a listener streaming through
# the balancer. Afterwards the database's own consistency checks
# (pg_amcheck) and the queue's: no job left, no lease held, no temporary file.
# CLUSTER_LEASE_S sets the instances' job lease (default 10 s: the survivor
# takes the dead instance's jobs over that long after the kill); CLUSTER_DOCS
# the documents of each throughput batch (default 8).
# Usage: service/bench/cluster.sh [BUILD_DIR]   (default build/service)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/service}"
SERVICE="$BUILD/sonvera-service"
CORES="${CLUSTER_CORES:-2}"
# Two instances on cores of their own: on a small machine, fewer each.
if [ $((2 * CORES)) -gt "$(nproc)" ]; then CORES=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 )); fi
LEASE_S="${CLUSTER_LEASE_S:-10}"
# One account may hold every live worker of the cluster but one: with one
# worker an instance, one instance would run all of the account's jobs and
# the other none, so the kill would have nothing of its own to interrupt.
WORKERS=$((CORES > 1 ? CORES : 2))

# shellcheck source=../../scripts/pg-server.sh
source "$ROOT/scripts/pg-server.sh"
# shellcheck source=nginx.sh
source "$ROOT/service/bench/nginx.sh"
# shellcheck source=../../scripts/cluster-lib.sh
source "$ROOT/scripts/cluster-lib.sh"

work="$(mktemp -d /tmp/sonvera-cluster.XXXXXX)"
RUN="$work"
cleanup() {
  stop_cluster
  rm -rf "$work"
}
trap cleanup EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

start_pg
"$SERVICE" migrate --data "$work/data" --store "$PG_URL"
password="$(python3 -c 'import secrets; print(secrets.token_urlsafe(12))')"
echo "$password" | "$SERVICE" user add cluster@sonvera.local --data "$work/data" --store "$PG_URL" >/dev/null

# The balancer first: the instances name its address as theirs.
start_balancer
origin="http://127.0.0.1:$nginx_port"
start_instance 1 taskset -c "0-$((CORES - 1))" "$SERVICE" serve --listen 127.0.0.1:0 \
  --data "$work/data" --store "$PG_URL" --public-url "$origin" --rate-limit 0 --workers "$WORKERS" \
  --job-lease-s "$LEASE_S"
pid1="$instance_pid"
port1="$instance_port"
point_balancer "$port1" "$port1"  # one instance to begin with

# cluster.py starts the second instance when it is time, on cores of its own.
cat >"$work/start-second.sh" <<SECOND
set -euo pipefail
source "$ROOT/service/bench/nginx.sh"
source "$ROOT/scripts/cluster-lib.sh"
RUN="$work"
nginx_pid="$nginx_pid"
nginx_port="$nginx_port"
start_instance 2 taskset -c "$CORES-$((2 * CORES - 1))" "$SERVICE" serve --listen 127.0.0.1:0 \
  --data "$work/data" --store "$PG_URL" --public-url "$origin" --rate-limit 0 --workers "$WORKERS" \
  --job-lease-s "$LEASE_S"
echo "\$instance_pid" >"$work/pid2"
point_balancer "$port1" "\$instance_port"
SECOND
second="bash $work/start-second.sh"
status=0
python3 "$ROOT/service/bench/cluster.py" "$origin" cluster@sonvera.local "$password" "$second" \
  "$pid1" "$work/instance1.log" || status=$?
if [ -f "$work/pid2" ]; then instance_pids+=("$(cat "$work/pid2")"); fi

bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
echo "pg_amcheck: $("$bin/pg_amcheck" -h "$PG_DIR" -U postgres --install-missing -d postgres >/dev/null 2>&1 && echo passed || echo FAILED)"
left="$(psql "$PG_URL" -Atc "SELECT count(*) FROM jobs")"
orphans="$(psql "$PG_URL" -Atc "SELECT count(*) FROM chapters c LEFT JOIN items i ON i.id = c.item_id WHERE i.id IS NULL")"
temporaries="$(find "$work/data" -name '*.tmp-*' | wc -l)"
echo "queue: $left jobs left, $orphans chapters without their item, $temporaries temporary files"
[ "$left" = 0 ] && [ "$orphans" = 0 ] && [ "$temporaries" = 0 ] || status=1
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
