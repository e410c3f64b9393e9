#!/usr/bin/env bash
# Installs what the game needs, builds it and its data, and starts it.
# Extra arguments go to the game (for example -window).
#
# The high-score list needs its server: unless one already listens on 127.0.0.1:8765 (or
# KARVELON_HIGHSCORE_SERVER names another), this starts the local one, with its scores in
# the user's data folder, and stops it again when the game ends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ ! -x build/src/app/karvelon ]; then
  echo "Everything that exists is built; there is no game to start yet."
  echo "The high-score server runs on its own with:"
  echo "  build/server/karvelon-scores --key-file build/server/submit.key"
  exit 0
fi

local_server=127.0.0.1:8765
export KARVELON_HIGHSCORE_SERVER=${KARVELON_HIGHSCORE_SERVER:-$local_server}
export KARVELON_DATA=${KARVELON_DATA:-$top/build/data}

listening() {  # a connection to the local server's port is accepted
  (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null
}

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if [ "$KARVELON_HIGHSCORE_SERVER" = "$local_server" ] && ! listening; then
  data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/karvelon
  mkdir -p "$data_dir"
  build/server/karvelon-scores --address 127.0.0.1 --port 8765 \
    --database "$data_dir/highscores.sqlite" --key-file build/server/submit.key --require-replay \
    >>"$data_dir/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    listening && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      server_pid=""
      echo "WARNING: the high-score server did not start; see $data_dir/server.log:" >&2
      tail -n 5 "$data_dir/server.log" >&2
      break
    fi
    sleep 0.1
  done
  [ -n "$server_pid" ] && echo "High-score server on $local_server (log: $data_dir/server.log)"
fi

status=0
build/src/app/karvelon "$@" || status=$?
exit "$status"
