# Sourced by the scripts that run several service instances behind nginx
# (scripts/e2e-cluster.sh, service/bench/cluster.sh). Needs RUN (a scratch
# folder) and the helpers of scripts/pg-server.sh and service/bench/nginx.sh.
#   start_instance N COMMAND...   runs COMMAND (a `serve --listen 127.0.0.1:0 …`)
#                                 with its output in $RUN/instanceN.{out,log};
#                                 sets instance_port and instance_pid
#   start_balancer                nginx with the repo's configuration on a port
#                                 of its own (nginx_port), pointing nowhere yet
#   point_balancer PORT_1 PORT_2  round-robin over these two instances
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

# The balancer's configuration with these two instance ports.
balancer_conf() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  sed -e "s/127.0.0.1:8801/127.0.0.1:$1/" -e "s/127.0.0.1:8802/127.0.0.1:$2/" \
    "$root/service/deploy/nginx-two-instances.conf"
}
balancer_upstream() { sed -n '/^upstream/,/^}/p' <<<"$(balancer_conf "$@")"; }
balancer_body() { sed -n '/^server {/,/^}/p' <<<"$(balancer_conf "$@")" | sed '1d;$d' | grep -v "^  listen "; }

# nginx first, before its address goes anywhere (it cannot bind port 0 and
# say which it got: start_nginx_anywhere tries another port when a probed
# one was taken meanwhile). It points nowhere until point_balancer.
start_balancer() {
  start_nginx_anywhere "$RUN/nginx" "$(balancer_body 1 1)" "$(balancer_upstream 1 1)"
}

# point_balancer PORT_1 PORT_2: round-robin over these instances from now on.
point_balancer() {
  reload_nginx "$RUN/nginx" "$nginx_port" "$(balancer_body "$1" "$2")" "$(balancer_upstream "$1" "$2")"
  for _ in $(seq 1 100); do
    [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$nginx_port/health")" = 200 ] && return 0
    sleep 0.1
  done
  echo "the balancer does not reach the instances" >&2
  return 1
}

stop_cluster() {
  for p in "${instance_pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  instance_pids=()
  stop_nginx
  stop_pg
}
