# Sourced by the benchmarks: a private nginx from Debian's package, with its
# configuration, logs, pid file and temporary folders under one folder of
# ours, so it needs no root and touches nothing of the system's.
#   start_nginx DIR PORT 'server-block directives…' ['http-block directives…']
#                                                   (sets nginx_pid)
# NGINX_WORKERS sets its worker processes (default: one per core, as many
# cores as the service's threads may use).
#   stop_nginx
nginx_pid=""
# nginx cannot be asked to pick a port and say which: a free one is probed,
# and another tried should someone take it first.
#   start_nginx_anywhere DIR 'server-block directives…' ['http-block directives…']
#                                                   (sets nginx_port too)
nginx_port=""
start_nginx_anywhere() {
  for _ in 1 2 3 4 5; do
    nginx_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
    start_nginx "$1" "$nginx_port" "$2" "${3:-}" >/dev/null && return 0
    stop_nginx
  done
  echo "nginx did not start"; cat "$1/logs/error.log" 2>/dev/null
  return 1
}

# write_nginx_conf DIR PORT 'server-block directives…' ['http-block directives…']
write_nginx_conf() {
  local dir="$1" port="$2" body="$3" http="${4:-}"
  mkdir -p "$dir/tmp" "$dir/logs"
  cat >"$dir/nginx.conf" <<CONF
worker_processes ${NGINX_WORKERS:-auto};
pid $dir/nginx.pid;
error_log $dir/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  types { application/json json; text/html html; }
  keepalive_requests 100000;
  $http
  server {
    listen 127.0.0.1:$port;
    $body
  }
}
CONF
}

start_nginx() {
  local dir="$1" port="$2"
  command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "nginx is not installed (scripts/install-deps.sh)"; return 1; }
  write_nginx_conf "$@"
  "$(command -v nginx || echo /usr/sbin/nginx)" -e "$dir/logs/error.log" -p "$dir" -c "$dir/nginx.conf" \
    -g 'daemon off;' 2>"$dir/logs/stderr" &
  nginx_pid=$!
  for _ in $(seq 1 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$dir/logs/stderr" "$dir/logs/error.log" 2>/dev/null
  echo "nginx did not start"
  return 1
}

# reload_nginx DIR PORT … : the same arguments as start_nginx, for the running
# nginx (its socket stays open; new connections get the new configuration).
reload_nginx() {
  write_nginx_conf "$@"
  kill -HUP "$nginx_pid"
}

stop_nginx() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  nginx_pid=""
}
