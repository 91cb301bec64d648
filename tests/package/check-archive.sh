#!/usr/bin/env bash
# check-archive.sh BUILD_DIR WINE...: makes the release archive of the build, checks that its
# entries come in name order (two builds on one file system could agree on another order by
# chance), unpacks it into a folder whose name has blanks and accented letters, checks its
# SHA256SUMS, checks that every link
# of its pages leads to one of its files and that the first page names what Windows users do, and
# runs archive_tests.exe on what it holds.
set -euo pipefail
build=$1
wine=("${@:2}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -B "$work/out" >/dev/null)
archives=("$work"/out/*.zip)
[ ${#archives[@]} -eq 1 ] || { echo "expected one archive, found: ${archives[*]}" >&2; exit 1; }
echo "archive: $(basename "${archives[0]}")"
python3 - "${archives[0]}" <<'PY'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
if names != sorted(names):
    sys.exit("the archive's entries are not in name order: " + ", ".join(names))
PY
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
# Every page's links and pictures lead to files of the archive.
broken=0
while IFS= read -r -d '' page; do
  while IFS= read -r target; do
    target=$(printf '%b' "${target//%/\\x}")
    [ -e "$(dirname "$page")/$target" ] || { echo "broken link in ${page#"${unpacked[0]}"}: $target" >&2; broken=1; }
  done < <(grep -o -E '(href|src)="[^"#:]+' "$page" | sed -E 's/^(href|src)="//')
done < <(find "${unpacked[0]}" -name '*.html' -print0)
[ "$broken" -eq 0 ]
# The page Windows users open first names what they do there.
for words in Vorlam.exe Bexund.exe Mirdun.exe Vigia.exe 'start /affinity 1 Mirdun.exe' Minimiza.exe; do
  grep -qF "$words" "${unpacked[0]}/COMECE-AQUI.html" || { echo "COMECE-AQUI.html does not name $words" >&2; exit 1; }
done
ARCHIVE_DIR=$("${wine[@]}" winepath -w "${unpacked[0]}") exec "${wine[@]}" "$build/archive_tests.exe"
