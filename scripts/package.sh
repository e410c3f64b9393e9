#!/usr/bin/env bash
# Builds the Debian packages of the game (karvelon, karvelon-data, karvelon-scores and
# their debug symbols) from this folder with dpkg-buildpackage, into
# build-deb/packages/ (or the folder given), and says where they are.
#
# The build runs on a copy of the sources in build-deb/, so the work tree gets no
# debian/ build files and nothing is written beside it. Options for the build go in
# DEB_BUILD_OPTIONS as usual (parallel=N is set to the number of cores unless given).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
out=$(realpath -m "${1:-$top/build-deb/packages}")
bash scripts/install-deps.sh

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
work=$top/build-deb/work
src=$work/karvelon-$version
rm -rf "$work"
mkdir -p "$src" "$out"

# The sources as the work tree has them (committed or not), without build folders.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$top" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar -C "$top" --null -T - -cf - | tar -C "$src" -xf -
else
  tar -C "$top" --exclude='./build*' -cf - . | tar -C "$src" -xf -
fi

case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)" ;;
esac
# CMake takes a compiler launcher from the environment: ccache, where there is one, makes a
# second build quick.
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

(cd "$src" && dpkg-buildpackage -b -us -uc)

rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.changes "$out"/*.buildinfo
for f in "$work"/*.deb "$work"/*.ddeb "$work"/*.changes "$work"/*.buildinfo; do
  [ -e "$f" ] && mv "$f" "$out"/
done
rm -rf "$work"
echo
echo "Packages in $out:"
ls -1 "$out"
