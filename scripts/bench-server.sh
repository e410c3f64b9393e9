#!/usr/bin/env bash
# Measures the high-score server with SQLite and with PostgreSQL: starts a throw-away
# PostgreSQL server for the run (as the tests do), runs bench_server, stops it again.
# Extra arguments go to the benchmark (for example --benchmark_filter=clients:50).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build >/dev/null
cmake --build build --target bench_server -j "$(nproc)"
state=$(mktemp /tmp/karvelon-bench-postgres-XXXXXX)
trap 'bash scripts/postgres-test-server.sh stop "$state"' EXIT
bash scripts/postgres-test-server.sh start "$state"
KARVELON_BENCH_POSTGRES_STATE=$state build/bench/bench_server "$@"
