#!/usr/bin/env bash
# Runs every test layer, keeps going after a failing layer, and fails at the
# end if any layer failed, so one CI run shows every failure.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD:-build}"
JOBS="${JOBS:-$(nproc)}"

failed=()
step() {
  local name="$1"; shift
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    echo "=== $name: ok ($((SECONDS - start)) s)"
  else
    echo "=== $name: FAILED ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
}

# Lint first: unformatted or mis-layered code fails the run like a failing test.
step "lint" make --no-print-directory lint
step "build client" make --no-print-directory client
step "build host" make --no-print-directory host
step "build service" make --no-print-directory service
step "host tests" ctest --test-dir "$BUILD/host" --output-on-failure -j "$JOBS"
step "service tests" ctest --test-dir "$BUILD/service" --output-on-failure -j "$JOBS"
step "client tests" bash -c "cd client && npx vitest run"
step "end-to-end tests" bash scripts/e2e.sh
step "end-to-end tests through a balancer (two instances, PostgreSQL)" bash scripts/e2e-cluster.sh
step "an instance killed mid-conversion (two instances, PostgreSQL)" \
  env CLUSTER_LEASE_S=5 bash service/bench/cluster.sh "$BUILD/service"

if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAILED layers: ${failed[*]}"
  exit 1
fi
echo "all test layers passed"
