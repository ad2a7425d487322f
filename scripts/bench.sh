#!/usr/bin/env bash
# Benchmarks that print figures (nothing is asserted). The machine is shared
# and noisy: compare figures as ratios taken within one run.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD="${BUILD:-build}"

section() { echo; echo "=== $1"; }

section "host: request handling vs bare Brotli decode vs memcpy"
"$BUILD/host/bench/host_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || echo "host_bench failed"

section "host: start-up time, memory, executable size, asset-table build time"
bash host/bench/startup.sh "$ROOT/$BUILD/host" || echo "startup.sh failed"

section "service: narration speed and word-onset accuracy"
"$BUILD/service/bench/convert/convert_bench" || echo "convert_bench failed"

section "service: reading quality on packaged manuals (furniture, contents, chapters, letters, hyphens)"
bash service/bench/reading/run.sh "$ROOT/$BUILD/service/bench/reading/reading_bench" || echo "reading bench failed"

section "service: scanned pages (word accuracy on tuned and held-out manuals; a 10-page scan's first preview, end and peak memory)"
bash service/bench/ocr/run.sh "$ROOT/$BUILD/service" || echo "ocr bench failed"
bash service/bench/ocr/scan_timing.sh "$ROOT/$BUILD/service" || echo "scan timing failed"

section "service: reading quality on papers (column order, splices, furniture, chapters, references, garbled words)"
bash service/bench/papers/run.sh "$ROOT/$BUILD/service/bench/papers/papers_bench" || echo "papers bench failed"

section "service: library-list latency under load (SQLite)"
bash service/bench/list_latency.sh "$ROOT/$BUILD/service" || echo "list_latency.sh failed"

section "service: library-list latency under load (PostgreSQL)"
STORE=postgresql bash service/bench/list_latency.sh "$ROOT/$BUILD/service" || echo "list_latency.sh (PostgreSQL) failed"

section "service: two instances behind nginx: conversions per minute, one instance killed"
CLUSTER_DOCS=24 bash service/bench/cluster.sh "$ROOT/$BUILD/service" || echo "cluster.sh failed"

section "service: resident memory through the hostile battery"
bash service/bench/load_hostile.sh "$ROOT/$BUILD/service" || echo "load_hostile.sh failed"

section "service: readers on hostile documents, and on 1, 4 and 16 MB of the worst shapes"
bash service/bench/readers/run.sh "$ROOT/$BUILD/service" || echo "readers bench failed"

section "client: bundle sizes"
(cd client && npm run --silent size) || echo "size report failed"

section "client: read-along marking in Chromium"
(cd client && node bench/run-read-along.mjs) || echo "read-along bench (Chromium) failed"

section "client: read-along marking in WebKitGTK"
(cd client && node bench/run-read-along.mjs --webkit) || echo "read-along bench (WebKitGTK) failed"
