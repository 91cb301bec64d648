#!/usr/bin/env bash
# check-archive.sh SOURCE_DIR BUILD_DIR WINE...: makes the release archives of the build, the
# students' and the teachers' (the same name ending in -professor), and checks each: its entries
# come in name order (two builds on one file system could agree on another order by chance), it
# unpacks into a folder whose name has blanks and accented letters, its SHA256SUMS holds, and every
# link and path of its pages leads to one of its files. The teachers' archive holds each file of
# the students' as it is; the students' holds no outcome or model answer of the guides; the first
# page names what Windows users do. Then archive_tests.exe runs on what the students' archive holds.
set -euo pipefail
source_dir=$1 build=$2
wine=("${@:3}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -B "$work/out" >/dev/null)
archives=("$work"/out/*.zip)
[ ${#archives[@]} -eq 2 ] || { echo "expected two archives, found: ${archives[*]}" >&2; exit 1; }
teachers=$(compgen -G "$work/out/*-professor.zip") || { echo "no teachers' archive (-professor.zip)" >&2; exit 1; }
students=${teachers%-professor.zip}.zip
[ -f "$students" ] || { echo "no students' archive beside $(basename "$teachers")" >&2; exit 1; }
dest="$work/Programas de Ação e Força"
mkdir -p "$dest"
for archive in "$students" "$teachers"; do
  echo "archive: $(basename "$archive")"
  python3 - "$archive" <<'PY'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
if names != sorted(names):
    sys.exit("the archive's entries are not in name order: " + ", ".join(names))
PY
  (cd "$dest" && cmake -E tar xf "$archive")
  unpacked=$dest/$(basename "$archive" .zip)
  # SHA256SUMS names every other file of the archive, each with its sum.
  (
    cd "$unpacked"
    sha256sum --check --quiet --strict SHA256SUMS
    listed=$(cut -c67- SHA256SUMS | sort)
    present=$(find . -type f ! -path ./SHA256SUMS | sed 's|^\./||' | sort)
    [ "$listed" = "$present" ] || { echo "SHA256SUMS lists: $listed; the archive holds: $present" >&2; exit 1; }
  )
  python3 "$source_dir/tests/package/check-archive-pages.py" "$unpacked"
done
students_dir=$dest/$(basename "$students" .zip) teachers_dir=$dest/$(basename "$teachers" .zip)
# The teachers' archive is the students' and more: the key and the whole guides.
for file in docs/gabarito.html docs/gabarito.pdf docs/key.html docs/key.pdf docs/guia.html docs/guide.html; do
  [ -f "$teachers_dir/$file" ] || { echo "the teachers' archive lacks $file" >&2; exit 1; }
done
(cd "$students_dir" && find . -type f ! -path ./SHA256SUMS -print0) | while IFS= read -r -d '' file; do
  cmp -s "$students_dir/$file" "$teachers_dir/$file" || { echo "the teachers' archive lacks or changes $file" >&2; exit 1; }
done
python3 "$source_dir/tests/pages/check-worksheet.py" "$source_dir" "$build/pages" "$students_dir"
# The page Windows users open first names what they do there.
for words in Vorlam.exe Bexund.exe Mirdun.exe Vigia.exe 'start /affinity 1 Mirdun.exe' Minimiza.exe -professor.zip; do
  grep -qF -- "$words" "$students_dir/COMECE-AQUI.html" || { echo "COMECE-AQUI.html does not name $words" >&2; exit 1; }
done
ARCHIVE_DIR=$("${wine[@]}" winepath -w "$students_dir") exec "${wine[@]}" "$build/archive_tests.exe"
