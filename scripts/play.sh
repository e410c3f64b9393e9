#!/usr/bin/env bash
# Installs what the game needs, builds it and its data, and starts it.
# Extra arguments go to the game (for example -window).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ ! -x build/src/app/karvelon ]; then
  echo "Everything that exists is built; there is no game to start yet."
  exit 0
fi
export KARVELON_DATA=${KARVELON_DATA:-$top/build/data}
exec build/src/app/karvelon "$@"
