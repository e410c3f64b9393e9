#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says (the
# layering check's fixture keeps its includes in the order its test expects). Lists the
# files that are not and fails; `bash scripts/check-format.sh --fix` formats them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/layering/fixture/')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted as .clang-format says: %s\n' "${bad[@]}" >&2
  echo "(bash scripts/check-format.sh --fix formats them)" >&2
  exit 1
fi
echo "All ${#files[@]} C++ files are formatted as .clang-format says."
