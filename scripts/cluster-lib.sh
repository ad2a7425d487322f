# Sourced by the scripts that run several service instances behind nginx
# (scripts/e2e-cluster.sh, service/bench/cluster.sh). Needs RUN (a scratch
# folder) and the helpers of scripts/pg-server.sh and service/bench/nginx.sh.
#   start_instance N COMMAND...   runs COMMAND (a `serve --listen 127.0.0.1:0 …`)
#                                 with its output in $RUN/instanceN.{out,log};
#                                 sets instance_port and instance_pid
#   start_balancer PORT UPSTREAM_PORT_1 UPSTREAM_PORT_2
#                                 nginx on PORT with the repo's configuration
#   probe_port                    prints a loopback port free at the moment
#   stop_cluster                  stops the instances, nginx and PostgreSQL
instance_pids=()

probe_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

start_instance() {
  local n="$1"
  shift
  "$@" >"$RUN/instance$n.out" 2>"$RUN/instance$n.log" &
  instance_pid=$!
  instance_pids+=("$instance_pid")
  instance_port=""
  for _ in $(seq 1 300); do
    instance_port="$(sed -n 's|^Listening on http://127\.0\.0\.1:\([0-9][0-9]*\)$|\1|p' "$RUN/instance$n.out")"
    [ -n "$instance_port" ] && return 0
    kill -0 "$instance_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$RUN/instance$n.log" >&2
  echo "instance $n did not start" >&2
  return 1
}

start_balancer() {
  local port="$1" first="$2" second="$3" root conf upstream body
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  conf="$(sed -e "s/127.0.0.1:8801/127.0.0.1:$first/" -e "s/127.0.0.1:8802/127.0.0.1:$second/" \
    "$root/service/deploy/nginx-two-instances.conf")"
  upstream="$(sed -n '/^upstream/,/^}/p' <<<"$conf")"
  body="$(sed -n '/^server {/,/^}/p' <<<"$conf" | sed '1d;$d' | grep -v "^  listen ")"
  start_nginx "$RUN/nginx" "$port" "$body" "$upstream"
}

stop_cluster() {
  for p in "${instance_pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  instance_pids=()
  stop_nginx
  stop_pg
}
