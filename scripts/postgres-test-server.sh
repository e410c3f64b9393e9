#!/usr/bin/env bash
# A throw-away PostgreSQL server on 127.0.0.1 for the high-score server's tests.
#
#   postgres-test-server.sh start STATE   initialise a cluster in a new temporary folder,
#                                         start it on a free port and write its URL prefix
#                                         (first line) and folder (second line) to STATE
#   postgres-test-server.sh stop STATE    stop that server and remove its folder and STATE
#
# PostgreSQL refuses to run as root: as root, the cluster belongs to the "postgres" user
# (or "nobody") and its commands run through runuser. It trusts connections from this
# machine only, listens on 127.0.0.1 only and keeps fsync on, so that the durability tests
# mean what they say.
#
# Its waits for the server to start and stop scale with the tests' time factor
# (scripts/time-factor.sh).
set -euo pipefail
# shellcheck source=scripts/time-factor.sh
. "$(dirname "$0")/time-factor.sh"
action=${1:-}
state=${2:-}
if [ -z "$action" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE-FILE" >&2
  exit 2
fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "ERROR: no PostgreSQL server under /usr/lib/postgresql (install the postgresql package)" >&2
  exit 1
fi

as_owner=()
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id -u "$owner" >/dev/null 2>&1 || owner=nobody
  as_owner=(runuser -u "$owner" --)
fi

stop_server() {  # stop_server FOLDER
  local folder=$1
  if [ -d "$folder/data" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate -w -t "$(scaled 30)" stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

case "$action" in
start)
  # A server left over by an interrupted run goes first.
  if [ -f "$state" ]; then
    stop_server "$(sed -n 2p "$state")"
    rm -f "$state"
  fi
  folder=$(mktemp -d /tmp/karvelon-postgres-XXXXXX)
  chmod 755 "$folder"
  mkdir "$folder/data" "$folder/socket"
  [ "$(id -u)" -eq 0 ] && chown "$owner" "$folder/data" "$folder/socket"
  cd "$folder"  # runuser keeps the working folder, which the owner must be able to enter
  "${as_owner[@]}" "$bin/initdb" -D "$folder/data" -U karvelon --auth=trust \
    --encoding=UTF8 --locale=C >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; rm -rf "$folder"; exit 1; }
  # A free port: ask for one at random until a server starts on it.
  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 30000))
    if "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/socket/server.log" -w -t "$(scaled 60)" \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$folder/socket -c max_connections=200" \
      start >/dev/null 2>&1; then
      printf 'postgresql://karvelon@127.0.0.1:%s/\n%s\n' "$port" "$folder" >"$state"
      echo "PostgreSQL test server on 127.0.0.1:$port in $folder"
      exit 0
    fi
    grep -q "could not bind\|already in use" "$folder/socket/server.log" 2>/dev/null || break
  done
  echo "ERROR: the PostgreSQL test server did not start:" >&2
  cat "$folder/socket/server.log" >&2 2>/dev/null || true
  stop_server "$folder"
  exit 1
  ;;
stop)
  if [ -f "$state" ]; then
    stop_server "$(sed -n 2p "$state")"
    rm -f "$state"
  fi
  ;;
*)
  echo "usage: $0 start|stop STATE-FILE" >&2
  exit 2
  ;;
esac
