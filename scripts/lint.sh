#!/usr/bin/env bash
# scripts/lint.sh [BUILD_DIR]: clang-tidy, with the checks in .clang-tidy, on every source file of
# the programs, the shared layer and the tests, several at a time; fails on any finding. BUILD_DIR
# (default build-clang) holds the compile_commands.json of a mingw-w64 target, which gives
# clang-tidy the Windows headers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-clang}
db=$build/compile_commands.json
[ -f "$db" ] || { echo "lint: no $db: configure the clang preset first" >&2; exit 2; }
listed=$(mktemp)
cmake -DDB="$db" -DOUT="$listed" -P scripts/compile-db-files.cmake
mapfile -t files < <(grep -E "^$PWD/(common|Vorlam|Bexund|Mirdun|Minimiza|tests)/" "$listed" | sort -u)
rm -f "$listed"
[ ${#files[@]} -gt 0 ] || { echo "lint: no project sources in $db" >&2; exit 2; }

# A clean run leaves a stamp; with no source, header or setting changed since, nothing to do.
stamp=$build/lint.clean
if [ -f "$stamp" ] && [ -z "$(find common Vorlam Bexund Mirdun Minimiza tests .clang-tidy "$db" -newer "$stamp" -print -quit)" ]; then
  echo "lint: ${#files[@]} files, 0 findings (none changed since the last run)"
  exit 0
fi
rm -f "$stamp"
touch "$stamp.new"  # before the run, so that a file changed during it is linted again next time

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One report per file, so that parallel runs do not interleave their lines.
lint_one() {
  local report
  report=$2/$(echo "$1" | tr / _).txt
  clang-tidy -p "$3" --quiet "$1" >"$report" 2>&1 || echo "$1" >"$report.failed"
}
export -f lint_one
printf '%s\n' "${files[@]}" | xargs -P"$(nproc)" -I{} bash -c 'lint_one "$@"' _ {} "$out" "$build"

# clang-tidy tells on stderr how many diagnostics it hid in headers that are not ours.
cat "$out"/*.txt | grep -vE '^[0-9]+ (warning|error)s?( and [0-9]+ (warning|error)s?)? generated\.$' || true
findings=$(cat "$out"/*.txt | grep -cE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' || true)
failed=$(find "$out" -name '*.failed' | wc -l)
echo "lint: ${#files[@]} files, $findings findings"
[ "$failed" -eq 0 ] || exit 1
mv "$stamp.new" "$stamp"
