#!/usr/bin/env bash
# The rule that a reader is fuzzed for 10 minutes before a change to it lands, kept where
# the test command can check it. fuzz/fuzzed.txt holds, for each harness, a fingerprint of
# its reader (the harness, and every file of the libraries it fuzzes) as it was at the last
# run of 600 s or more that found nothing; scripts/fuzz.sh writes it there.
#
#   readers.sh check MANIFEST RECORD        fails naming every harness whose reader no
#                                           longer matches its fingerprint in RECORD
#   readers.sh record MANIFEST RECORD NAME  writes NAME's fingerprint into RECORD
#
# MANIFEST (build-fuzz/fuzz/readers.txt, written by fuzz/CMakeLists.txt) has a line per
# harness: its name, then the files and folders of its reader, relative to the top.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-}
manifest=${2:-}
record=${3:-}
if [ -z "$action" ] || [ ! -f "$manifest" ] || [ -z "$record" ]; then
  echo "usage: $0 check|record MANIFEST RECORD [NAME]" >&2
  exit 2
fi

fingerprint() {  # fingerprint PATH...: one hash of the names and contents of their files
  (cd "$top" && find "$@" -type f ! -name '.*' -print0 | LC_ALL=C sort -z |
    xargs -0 sha256sum | sha256sum | cut -c1-16)
}

case "$action" in
check)
  stale=0
  while read -r name paths; do
    # shellcheck disable=SC2086
    now=$(fingerprint $paths)
    was=$(awk -v n="$name" '$1 == n { print $2 }' "$record" 2>/dev/null || true)
    if [ -z "$was" ]; then
      echo "$name: no 10-minute run recorded yet (scripts/fuzz.sh 600 $name records one)"
    elif [ "$was" != "$now" ]; then
      echo "FAIL: $name: its reader changed since its last 10-minute run; run" \
        "scripts/fuzz.sh 600 $name and commit fuzz/fuzzed.txt" >&2
      stale=$((stale + 1))
    else
      echo "$name: fuzzed for 10 minutes as it is"
    fi
  done <"$manifest"
  # Saved cases belong to a harness that exists.
  for dir in "$top"/fuzz/regressions/*/; do
    name=$(basename "$dir")
    if ! grep -q "^$name " "$manifest"; then
      echo "FAIL: fuzz/regressions/$name: no harness of that name" >&2
      stale=$((stale + 1))
    fi
  done
  [ "$stale" -eq 0 ]
  ;;
record)
  name=${4:?usage: $0 record MANIFEST RECORD NAME}
  paths=$(awk -v n="$name" '$1 == n { $1 = ""; print }' "$manifest")
  [ -n "$paths" ] || { echo "no harness $name in $manifest" >&2; exit 2; }
  # shellcheck disable=SC2086
  now=$(fingerprint $paths)
  {
    grep -v "^$name " "$record" 2>/dev/null || true
    echo "$name $now"
  } | LC_ALL=C sort >"$record.new"
  mv "$record.new" "$record"
  ;;
*)
  echo "usage: $0 check|record MANIFEST RECORD [NAME]" >&2
  exit 2
  ;;
esac
