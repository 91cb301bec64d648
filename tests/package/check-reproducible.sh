#!/usr/bin/env bash
# check-reproducible.sh SOURCE_DIR TOOLCHAIN [CMAKE ARGUMENTS...]: clones the commit of SOURCE_DIR
# into two folders of different names, builds the programs and the release archive in each with
# the toolchain (a file of the clone, such as cmake/mingw-i686.cmake), and compares the two byte
# for byte. The commit is what a user's clone holds: changes not committed are not in it.
set -euo pipefail
source=$1 toolchain=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {
  local dir=$1
  shift
  {
    git clone --quiet --shared "$source" "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" --toolchain "$dir/src/$toolchain" -DBUILD_TESTING=OFF "$@"
    cmake --build "$dir/build" -j4
    (cd "$dir/build" && cpack -B "$dir/out")
  } >"$dir.log" 2>&1 || { echo "the build in $dir failed:" >&2; tail -n 20 "$dir.log" >&2; return 1; }
}

# One after the other, so that the two links are seconds apart: a link time in an executable shows.
first=$work/a second=$work/second-build
build "$first" "$@"
build "$second" "$@"

# Every executable of the build (no tests: the product alone) and the archive.
mapfile -t files < <(cd "$first" && compgen -G 'build/*.exe'; compgen -G 'out/*.zip')
[ ${#files[@]} -ge 2 ] || { echo "no executables or no archive in $first" >&2; exit 1; }
differ=0
for file in "${files[@]}"; do
  if cmp "$first/$file" "$second/$file"; then
    echo "same: $file ($(stat -c %s "$first/$file") bytes)"
  else
    differ=1
  fi
done
exit "$differ"
