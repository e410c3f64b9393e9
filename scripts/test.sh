#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test: once in a
# normal build with warnings as errors, once built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the audio tests once more under ThreadSanitizer.
# The fuzz harnesses run once over their seeds and saved cases (a regression pass;
# scripts/fuzz.sh does the fuzzing).
# Last, the Debian packages are built, checked, installed, played and purged.
# The high-score server's tests start a PostgreSQL server of their own (a CTest fixture
# running scripts/postgres-test-server.sh) and stop it again.
#
# Every time limit of the tests is multiplied by KARVELON_TEST_TIME_FACTOR. Unless it is
# set, each pass takes its build's own factor (1, and 4 for the sanitizer and fuzz builds)
# times how busy the machine was before the command began: its load average over its cores,
# when that is above 1. So a machine busy with other work gives the tests the time they
# take there; set the factor to choose it yourself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh

echo "== formatting =="
bash scripts/check-format.sh

jobs=$(nproc)
# The load before any of our own work: the higher of the 1- and 5-minute averages, per core.
busy=$(awk -v cores="$jobs" '{ l = ($1 > $2 ? $1 : $2) / cores; print (l > 1 ? l : 1) }' /proc/loadavg)
time_factor() {  # time_factor BUILD-FACTOR: the factor for a pass whose build has that one
  if [ -n "${KARVELON_TEST_TIME_FACTOR:-}" ]; then
    echo "$KARVELON_TEST_TIME_FACTOR"
  else
    awk -v b="$1" -v busy="$busy" 'BEGIN { f = b * busy; printf "%.1f\n", (f > 1000 ? 1000 : f) }'
  fi
}
echo "== load average $(cut -d' ' -f1-3 /proc/loadavg) on $jobs cores: time factor $(time_factor 1)," \
  "$(time_factor 4) with sanitizers =="
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy

run_suite() {  # run_suite build-dir label-filter cmake-args...
  # With SUITE_TARGETS set, only those targets are built (the tests of the filter).
  local dir=$1 filter=$2
  shift 2
  cmake -S . -B "$dir" -DKARVELON_WERROR=ON "$@"
  if [ -n "${SUITE_TARGETS:-}" ]; then
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$jobs" --target $SUITE_TARGETS
  else
    cmake --build "$dir" -j "$jobs"
  fi
  if [ -n "$filter" ]; then
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L "$filter"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
}

echo "== normal build =="
KARVELON_TEST_TIME_FACTOR=$(time_factor 1) run_suite build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
# The GL driver's own allocations are the driver's (tests/lsan.supp says why); a leak of
# ours still fails the run (tests/leaks/).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$top/tests/lsan.supp KARVELON_TEST_TIME_FACTOR=$(time_factor 4) \
  run_suite build-asan "" -DCMAKE_BUILD_TYPE=Debug -DKARVELON_SANITIZE=address,undefined

echo "== fuzz harnesses over their seeds and saved cases (clang, libFuzzer, ASan + UBSan) =="
KARVELON_TEST_TIME_FACTOR=$(time_factor 4) CC=clang CXX=clang++ cmake -S . -B build-fuzz \
  -DKARVELON_WERROR=ON -DKARVELON_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz --target karvelon_fuzzers -j "$jobs"
KARVELON_TEST_TIME_FACTOR=$(time_factor 4) ctest --test-dir build-fuzz/fuzz --output-on-failure \
  -j "$jobs"

if grep -rqs 'LABELS.*thread' tests; then
  echo "== ThreadSanitizer build (threaded tests) =="
  # Only the programs of the threaded tests are built here.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 SUITE_TARGETS=karvelon_thread_tests \
    KARVELON_TEST_TIME_FACTOR=$(time_factor 4) run_suite build-tsan thread \
    -DCMAKE_BUILD_TYPE=Debug -DKARVELON_SANITIZE=thread
fi
# ---- Debian packages ------------------------------------------------------------------
# Built once, without a second run of the tests above, and only what ships; then checked
# (contents, lintian, the desktop and AppStream validators, the manual pages), installed,
# played headless, served, and purged again (tests/package/install_test.sh).
echo "== Debian packages: build, check, install and purge =="
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" bash scripts/package.sh build-deb/packages
KARVELON_TEST_TIME_FACTOR=$(time_factor 1) bash tests/package/install_test.sh build-deb/packages

echo "All tests passed."
