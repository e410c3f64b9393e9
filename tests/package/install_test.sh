#!/usr/bin/env bash
# Checks the Debian packages that scripts/package.sh built, then installs them on this
# machine, plays the installed game headless, starts the installed server and fetches its
# list, purges the packages and checks that nothing they brought is left.
#
#   bash tests/package/install_test.sh [PACKAGE_DIR]   (default build-deb/packages)
#
# The checks of the files need no privileges; installing needs root and a machine where
# the packages, their user and their folders are not there yet. Whatever happens, also
# when a check fails half way, the packages are purged again, the server stopped and the
# test's files removed, so the machine is left as the test found it.
set -euo pipefail
export LC_ALL=C # one sort order for the lists compared
top=$(cd "$(dirname "$0")/../.." && pwd)
# The waits below scale with the tests' time factor (KARVELON_TEST_TIME_FACTOR).
# shellcheck source=scripts/time-factor.sh
. "$top/scripts/time-factor.sh"
packages=$(realpath "${1:-$top/build-deb/packages}")
here=$top/tests/package
packs=(karvelon karvelon-data karvelon-scores)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
step() { echo "-- $*"; }

tmp=$(mktemp -d /tmp/karvelon-package-test.XXXXXX)
chmod 755 "$tmp"
installed=no
server_pid=""
dropin=/run/systemd/system/karvelon-scores.service.d/karvelon-test.conf
cleanup() {
  local status=$?
  set +e
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  if [ -e "$dropin" ]; then
    rm -f "$dropin"
    rmdir "$(dirname "$dropin")" 2>/dev/null
    systemctl daemon-reload 2>/dev/null
  fi
  if [ "$installed" = yes ]; then
    echo "-- purging the packages after a failure"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${packs[@]}" >/dev/null 2>&1
    remove_new_dependencies
  fi
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT TERM

deb() { # deb NAME: the package file of that name
  local f
  f=$(find "$packages" -maxdepth 1 -name "${1}_*.deb" | head -n 1)
  [ -n "$f" ] || { echo "no ${1}_*.deb in $packages" >&2; exit 1; }
  echo "$f"
}

# ---- the package files ----------------------------------------------------------------
step "contents of each package against its list"
for p in "${packs[@]}"; do
  dpkg-deb -c "$(deb "$p")" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' |
    sort >"$tmp/$p.contents"
  # A line led by "? " is a file that only some builds ship.
  sed -n 's/^[?] //p' "$here/$p.contents" | sort >"$tmp/$p.optional"
  grep -v '^[?#]' "$here/$p.contents" | grep -v '^$' | sort >"$tmp/$p.expected"
  missing=$(comm -23 "$tmp/$p.expected" "$tmp/$p.contents")
  extra=$(comm -13 "$tmp/$p.expected" "$tmp/$p.contents" | comm -23 - "$tmp/$p.optional")
  [ -z "$missing" ] || fail "$p lacks: $missing"
  [ -z "$extra" ] || fail "$p also holds: $extra"
done

step "the server's unit: hardened"
unit_file=$(dpkg-deb --fsys-tarfile "$(deb karvelon-scores)" | tar -xO ./lib/systemd/system/karvelon-scores.service)
printf '%s\n' "$unit_file" >"$tmp/karvelon-scores.service"
exposure=$(systemd-analyze security --offline=yes "$tmp/karvelon-scores.service" 2>/dev/null |
  sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 2.0) }' ||
  fail "systemd-analyze security rates the unit ${exposure:-unknown}, above 2.0"

step "lintian"
changes=$(find "$packages" -maxdepth 1 -name '*.changes' | head -n 1)
if ! lintian --fail-on error,warning "$changes" >"$tmp/lintian.txt" 2>&1; then
  cat "$tmp/lintian.txt" >&2
  fail "lintian found errors or warnings"
fi

step "desktop entry, AppStream file and manual pages"
for p in "${packs[@]}"; do dpkg-deb -x "$(deb "$p")" "$tmp/root"; done
desktop=$(find "$tmp/root/usr/share/applications" -name '*.desktop')
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
metainfo=$(find "$tmp/root/usr/share/metainfo" -name '*.metainfo.xml')
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli: $metainfo"
[ "$(basename "$metainfo" .metainfo.xml)" = "$(basename "$desktop" .desktop)" ] ||
  fail "the AppStream file and the desktop entry have different ids"
for page in "$tmp"/root/usr/share/man/man*/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $(basename "$page"): $warnings"
done
link=$(readlink "$tmp/root/usr/share/games/karvelon/Vera.ttf")
[ "$(realpath -m "$tmp/root/usr/share/games/karvelon/$link")" = \
  "$tmp/root/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf" ] ||
  fail "Vera.ttf links to $link, not to the system's Vera"

# ---- installed on this machine --------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  echo "Installing the packages needs root: the install test was not run." >&2
  [ "$failures" -eq 0 ] || exit 1
  exit 0
fi
step "the machine before"
for p in "${packs[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != "" ] &&
     [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != not-installed ]; then
    echo "$p is installed here already; the test would remove it" >&2
    exit 1
  fi
done
for f in /etc/karvelon /var/lib/karvelon; do
  [ ! -e "$f" ] || { echo "$f exists already; the test would remove it" >&2; exit 1; }
done
if getent passwd _karvelon >/dev/null || getent group _karvelon >/dev/null; then
  echo "the user or group _karvelon exists already; the test would remove it" >&2
  exit 1
fi
# What the purge must give back: every file of the places packages write to (the caches
# that the desktop's triggers rebuild, the backups of the user files, and the package
# manager's own books apart), and the list of installed packages.
watched=(/etc /usr/games /usr/sbin /usr/share/games /usr/share/applications /usr/share/icons
         /usr/share/metainfo /usr/share/man /usr/share/doc /usr/lib/sysusers.d /lib/systemd
         /usr/lib/systemd /var/lib)
snapshot() {
  # (A file that goes while find looks, or a folder it cannot read, is no failure here.)
  { find "${watched[@]}" -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o \
    -path /var/lib/ucf -o -path /etc/ld.so.cache -o -path /var/lib/postgresql -o \
    -path /var/lib/systemd/deb-systemd-helper-masked -o -name icon-theme.cache -o \
    -path /usr/share/applications/mimeinfo.cache -o \
    -path /etc/passwd- -o -path /etc/group- -o -path /etc/shadow- -o -path /etc/gshadow- \) \
    -prune -o \
    -print 2>/dev/null || true; } | sort
}
snapshot >"$tmp/files.before"
dpkg-query -W -f='${Package}\n' | sort >"$tmp/packages.before"
remove_new_dependencies() {
  dpkg-query -W -f='${Package} ${Status}\n' | awk '$NF == "installed" { print $1 }' | sort |
    comm -13 "$tmp/packages.before" - >"$tmp/packages.new"
  if [ -s "$tmp/packages.new" ]; then
    xargs -a "$tmp/packages.new" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q >/dev/null
  fi
}

step "apt-get install"
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "$(deb karvelon)" "$(deb karvelon-data)" "$(deb karvelon-scores)" >"$tmp/apt.txt" 2>&1 ||
  { cat "$tmp/apt.txt" >&2; fail "apt-get install"; exit 1; }

step "the installed game, headless, from the menu to the window's close button"
[ -x /usr/games/karvelon ] || fail "no /usr/games/karvelon"
mkdir -p "$tmp/home"
cat >"$tmp/script.txt" <<SCRIPT
2 screenshot $tmp/menu.png
10 down left 866 508
11 up left 866 508
60 screenshot $tmp/mission.png
61 close
SCRIPT
status=0
(cd "$tmp" && env -u KARVELON_DATA HOME="$tmp/home" SDL_VIDEODRIVER=offscreen \
  SDL_AUDIODRIVER=dummy KARVELON_FIXED_DT=0.05 KARVELON_SEED=1 \
  KARVELON_HIGHSCORE_SERVER=127.0.0.1:1 KARVELON_SCRIPT="$tmp/script.txt" \
  timeout "$(scaled 120)" /usr/games/karvelon -window >"$tmp/game.out" 2>"$tmp/game.err") || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/game.err" >&2; fail "the game ended with status $status"; }
head -n 1 "$tmp/game.out" | grep -qx 'Karvelon (version [0-9-]*)' || fail "no banner"
! grep -q '^ERROR' "$tmp/game.err" || fail "the game printed an error"
for shot in menu mission; do
  [ -s "$tmp/$shot.png" ] || fail "no screenshot of the $shot"
done
[ -f "$tmp/home/.trelk.cfg" ] || fail "the settings were not saved"

step "the installed server, as its unit's user, and its list"
unit=/lib/systemd/system/karvelon-scores.service
user=$(sed -n 's/^User=//p' "$unit")
[ -n "$user" ] && getent passwd "$user" >/dev/null || fail "the unit's user '$user' does not exist"
[ "$(stat -c '%a %U' /etc/karvelon/submit.key)" = "600 root" ] ||
  fail "/etc/karvelon/submit.key is not root's alone: $(stat -c '%a %U' /etc/karvelon/submit.key)"
[ "$(stat -c '%a %U' /var/lib/karvelon)" = "700 $user" ] ||
  fail "/var/lib/karvelon: $(stat -c '%a %U' /var/lib/karvelon)"
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  return 1
}
port=$(free_port)
if [ -d /run/systemd/system ]; then
  echo "   systemd runs here: the service on port $port"
  mkdir -p "$(dirname "$dropin")"
  # The unit's command (its lines joined) with a port of the test's own.
  exec_start=$(sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' "$unit" | sed -n 's/^ExecStart=//p')
  printf '[Service]\nExecStart=\nExecStart=%s --port %s\n' "$exec_start" "$port" >"$dropin"
  systemctl daemon-reload
  systemctl restart karvelon-scores
else
  echo "   systemd does not run here: the server started as $user on port $port"
  # setpriv runs the server in this very process, so the signal below reaches it.
  setpriv --reuid="$user" --regid="$user" --init-groups -- \
    env KARVELON_SUBMIT_KEY="$(cat /etc/karvelon/submit.key)" \
    /usr/sbin/karvelon-scores --address 127.0.0.1 --port "$port" \
    --database /var/lib/karvelon/highscores.sqlite >"$tmp/server.out" 2>&1 &
  server_pid=$!
fi
fetch() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET /Karvelon/highscores.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  timeout "$(scaled 10)" cat <&3
  exec 3<&-
}
reply=""
# Ten seconds for the server to answer, a try every tenth of one.
for _ in $(seq 1 $(($(scaled 10) * 10))); do
  reply=$(fetch 2>/dev/null) && break
  sleep 0.1
done
echo "$reply" | head -n 1 | grep -q '^HTTP/1.1 200' ||
  { cat "$tmp/server.out" 2>/dev/null >&2; fail "the server's list did not come: $reply"; }
[ -f /var/lib/karvelon/highscores.sqlite ] || fail "no database in /var/lib/karvelon"
if [ -n "$server_pid" ]; then
  kill -TERM "$server_pid"
  wait "$server_pid" || fail "the server did not stop cleanly on SIGTERM"
  server_pid=""
else
  rm -f "$dropin"
  rmdir "$(dirname "$dropin")"
  systemctl daemon-reload
fi

step "apt-get purge, and nothing left"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${packs[@]}" >"$tmp/apt.txt" 2>&1 ||
  { cat "$tmp/apt.txt" >&2; fail "apt-get purge"; }
remove_new_dependencies
installed=no
snapshot >"$tmp/files.after"
left=$(comm -13 "$tmp/files.before" "$tmp/files.after")
gone=$(comm -23 "$tmp/files.before" "$tmp/files.after")
[ -z "$left" ] || fail "left behind: $left"
[ -z "$gone" ] || fail "removed what was there before: $gone"
if getent passwd _karvelon >/dev/null || getent group _karvelon >/dev/null; then
  fail "the user or group _karvelon is still there"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the packages failed" >&2
  exit 1
fi
echo "The packages passed."
