#!/usr/bin/env bash
# The hostile battery (service/bench/load_hostile.py) against a real
# `sonvera-service serve` seeded with a benchmark account, printing the
# service's peak and current resident memory after every round and the load
# average before and after (the machine is shared: read figures with it).
# Usage: service/bench/load_hostile.sh [BUILD_DIR]   (default build/service)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/service}"

# shellcheck source=start_service.sh
source "$ROOT/service/bench/start_service.sh"

start_service "$BUILD"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$ROOT/service/bench/load_hostile.py" "$port" "$SONVERA_TOKEN" "$server_pid"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
