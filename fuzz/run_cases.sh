#!/usr/bin/env bash
# run_cases.sh HARNESS DIR...: runs a fuzz harness once over every file in the folders (its
# seed corpus and its saved cases); fails on a crash, a hang or a sanitizer report. The time
# one input may take (10 s) scales with the tests' time factor (scripts/time-factor.sh).
set -euo pipefail
# shellcheck source=scripts/time-factor.sh
. "$(dirname "$0")/../scripts/time-factor.sh"
harness=$1
shift
files=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -type f ! -name '.*' -print0 | sort -z)
done
if [ ${#files[@]} -eq 0 ]; then
  echo "no cases for $harness in $*"
  exit 1
fi
echo "${#files[@]} cases"
# Given files rather than folders, libFuzzer runs each once and fuzzes nothing.
exec "$harness" -timeout="$(scaled 10)" -rss_limit_mb=2048 -malloc_limit_mb=256 "${files[@]}"
