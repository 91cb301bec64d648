#!/usr/bin/env bash
# check-archive.sh BUILD_DIR WINE: makes the release archive of the build, unpacks it into a
# folder whose name has blanks and accented letters, checks its SHA256SUMS and runs
# archive_tests.exe on what it holds.
set -euo pipefail
build=$1 wine=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -B "$work/out" >/dev/null)
archives=("$work"/out/*.zip)
[ ${#archives[@]} -eq 1 ] || { echo "expected one archive, found: ${archives[*]}" >&2; exit 1; }
echo "archive: $(basename "${archives[0]}")"
dest="$work/Programas de Ação e Força"
mkdir -p "$dest"
(cd "$dest" && cmake -E tar xf "${archives[0]}")
unpacked=("$dest"/*/)
# SHA256SUMS names every other file of the archive, each with its sum.
(
  cd "${unpacked[0]}"
  sha256sum --check --quiet --strict SHA256SUMS
  listed=$(cut -c67- SHA256SUMS | sort)
  present=$(find . -type f ! -path ./SHA256SUMS | sed 's|^\./||' | sort)
  [ "$listed" = "$present" ] || { echo "SHA256SUMS lists: $listed; the archive holds: $present" >&2; exit 1; }
)
ARCHIVE_DIR=$(winepath -w "${unpacked[0]}") exec "$wine" "$build/archive_tests.exe"
