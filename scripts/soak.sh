#!/usr/bin/env bash
# Long runs of the monkey player (tools/monkey), not part of the test command: three seeds
# under AddressSanitizer and UndefinedBehaviorSanitizer, and one release run that stays in
# one process of the game (the monkey never quits it from the main menu) with its resident
# memory sampled every 10 s. At most two run at once, at the lowest priority.
#
#   scripts/soak.sh [MINUTES [SOAK...]]
#
# MINUTES is each soak's length (30 by default); SOAK names which to run (all four by
# default): asan-1 asan-2 asan-3 release-rss. Each writes soak-results/SOAK.log (the
# monkey's report: screens visited, faults) and release-rss also soak-results/release-rss.csv.
# A faulty run's script and output stay in soak-results/SOAK-work.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
minutes=${1:-30}
shift || true
soaks=("$@")
[ ${#soaks[@]} -gt 0 ] || soaks=(asan-1 release-rss asan-2 asan-3)

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
jobs=$(nproc)
build() {  # build DIR cmake-args...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DKARVELON_WERROR=ON "$@" > /dev/null
  nice -n 19 cmake --build "$dir" -j "$jobs" --target karvelon karvelon-scores karvelon_data \
    karvelon_monkey
}
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
for s in "${soaks[@]}"; do
  if [[ $s == asan-* ]]; then
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DKARVELON_SANITIZE=address,undefined
    break
  fi
done
cheat=$(sed -n 's/^KARVELON_CHEAT_CODE:STRING=//p' build/CMakeCache.txt)

# The soaks run copies of what was built, so that building again meanwhile changes nothing
# under them.
mkdir -p soak-results
copy_build() {  # copy_build BUILD-DIR NAME
  local to=soak-results/bin-$2
  rm -rf "$to"
  mkdir -p "$to/data"
  cp "$1/src/app/karvelon" "$1/server/karvelon-scores" "$1/tools/monkey/karvelon_monkey" \
    "$1/server/submit.key" "$to/"
  cp "$1/data/Karvelon.dat" "$1/data/Vera.ttf" "$to/data/"
}
copy_build build release
[ -x build-asan/src/app/karvelon ] && copy_build build-asan asan

run_soak() {  # run_soak SOAK
  local name=$1 bin seed extra=()
  case $name in
    asan-*) bin=soak-results/bin-asan seed=${name#asan-} ;;
    release-rss) bin=soak-results/bin-release seed=4 extra=(--no-quit --rss-log soak-results/release-rss.csv) ;;
    *) echo "unknown soak $name" >&2; return 2 ;;
  esac
  rm -rf "soak-results/$name-work"
  local status=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    nice -n 19 "$bin/karvelon_monkey" --seconds $((minutes * 60)) --seed "$seed" \
    --game "$bin/karvelon" --server "$bin/karvelon-scores" --data "$bin/data" \
    --key-file "$bin/submit.key" --cheat "$cheat" --require all --keep-going \
    --work "soak-results/$name-work" "${extra[@]}" > "soak-results/$name.log" 2>&1 || status=$?
  echo "$status" > "soak-results/$name.status"
}

for s in "${soaks[@]}"; do
  # Two at a time: wait for one of the running pair before starting another.
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do
    wait -n || true
  done
  echo "soak $s: $minutes min, report in soak-results/$s.log"
  run_soak "$s" &
done
wait
status=0
for s in "${soaks[@]}"; do
  echo "== $s (exit status $(cat "soak-results/$s.status"))"
  sed -n '/^monkey: .* runs in/,$p' "soak-results/$s.log"
  [ "$(cat "soak-results/$s.status")" = 0 ] || status=1
done
exit $status
