#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS [HARNESS...]]
# Builds the fuzz harnesses (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and fuzzes each one for SECONDS (60 by default), or only the harnesses
# named, two at a time at the lowest priority. Prints one line per harness with its
# executions and findings; exits with 1 when anything was found.
#
# A run of 600 s or more that found nothing records the harness's reader in fuzz/fuzzed.txt:
# a reader that changes afterwards fails the test command until it is fuzzed for 10 minutes
# again (fuzz/readers.sh; commit fuzz/fuzzed.txt with the change).
#
# The corpora grow in build-fuzz/fuzz-work/HARNESS/corpus, seeded from fuzz/corpus, so a
# second run goes on where the first stopped; the repository's seeds are only read. A
# finding (crash, hang, out-of-memory, leak) is saved in build-fuzz/fuzz-work/HARNESS/findings:
# reproduce it with `build-fuzz/fuzz/HARNESS FILE`, and once fixed, keep it as a regression
# case in fuzz/regressions/HARNESS. The time limit of a run (5 s, times
# KARVELON_TEST_TIME_FACTOR when it is set) is wall-clock time: at the lowest priority on a
# busy machine a harness can be starved past it, so replay a timeout before taking it for a
# hang.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# shellcheck source=scripts/time-factor.sh
. scripts/time-factor.sh
seconds=${1:-60}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS [HARNESS...]]" >&2
  exit 2
fi
build=build-fuzz
work=$build/fuzz-work

CC=clang CXX=clang++ cmake -S . -B "$build" -DKARVELON_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice -n 19 cmake --build "$build" --target karvelon_fuzzers -j 2 >/dev/null

# name executable seed-corpus saved-cases dictionary longest-input, one harness a line
mapfile -t harnesses < "$build/fuzz/harnesses.txt"

selected() {
  [ $# -eq 1 ] && return 0
  local name=$1 wanted
  shift
  for wanted in "$@"; do [ "$wanted" = "$name" ] && return 0; done
  return 1
}

fuzz_one() {  # fuzz_one name executable corpus saved dict max_len
  local name=$1 exe=$2 corpus=$3 saved=$4 dict=$5 max_len=$6
  local dir=$work/$name
  mkdir -p "$dir/corpus" "$dir/findings"
  local args=(-max_total_time="$seconds" -timeout="$(scaled 5)" -rss_limit_mb=2048 -malloc_limit_mb=256 -max_len="$max_len"
              -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/findings/")
  [ "$dict" != "-" ] && args+=(-dict="$dict")
  local seeds=("$corpus")
  [ -d "$saved" ] && seeds+=("$saved")
  local began=$SECONDS
  nice -n 19 "$exe" "${args[@]}" "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1 || true
  echo $((SECONDS - began)) > "$dir/seconds"
}

mkdir -p "$work"
touch "$work/.started"
running=0
for line in "${harnesses[@]}"; do
  read -r name _ <<<"$line"
  selected "$name" "$@" || continue
  # shellcheck disable=SC2086
  fuzz_one $line &
  running=$((running + 1))
  if [ "$running" -ge 2 ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

found=0
for line in "${harnesses[@]}"; do
  read -r name _ <<<"$line"
  selected "$name" "$@" || continue
  dir=$work/$name
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log" | grep -o '[0-9]*$' | tail -1 || true)
  time=$(cat "$dir/seconds")
  new=$(find "$dir/findings" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
        -o -name 'leak-*' \) -newer "$work/.started" | wc -l)
  found=$((found + new))
  printf '%-22s %6s s %12s runs %4d findings' "$name" "$time" "${runs:-?}" "$new"
  [ "$new" -gt 0 ] && printf '  (%s, log %s)' "$dir/findings" "$dir/log"
  if [ "$new" -eq 0 ] && [ "$seconds" -ge 600 ] && [ "${runs:-0}" -gt 0 ] &&
    grep -q '^Done [0-9]* runs' "$dir/log"; then
    fuzz/readers.sh record "$build/fuzz/readers.txt" fuzz/fuzzed.txt "$name"
    printf '  (recorded in fuzz/fuzzed.txt)'
  fi
  printf '\n'
done
echo "fuzzed for $SECONDS s in all"
[ "$found" -eq 0 ]
