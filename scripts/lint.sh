#!/usr/bin/env bash
# scripts/lint.sh [BUILD_DIR]: shellcheck on every shell script of the project, and clang-tidy,
# with the checks in .clang-tidy, on every source file of the programs, the shared layer, the
# tests and the benchmarks, several at a time; fails on any finding of either. BUILD_DIR (default
# build-clang) holds the compile_commands.json of a mingw-w64 target, which gives clang-tidy the
# Windows headers; the native Linux part (linux/, tests/linux/) is linted on build-linux's. The
# last line sums up both.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-clang}
db=$build/compile_commands.json
[ -f "$db" ] || { echo "lint: no $db: configure the clang preset first" >&2; exit 2; }
native_db="build-linux/compile_commands.json"
[ -f "$native_db" ] || { echo "lint: no $native_db: build the native part first (scripts/build-linux.sh)" >&2; exit 2; }
command -v shellcheck >/dev/null || { echo "lint: no shellcheck: scripts/install-deps.sh installs it" >&2; exit 2; }

# The scripts: every file named *.sh or starting with a shell's #! line, outside the build folders.
mapfile -t scripts < <(find . \( -path './build*' -o -path ./.git \) -prune -o -type f -print | sort |
  while read -r f; do
    if [[ $f == *.sh ]] || head -n1 "$f" | grep -qE '^#!.*\b(ba)?sh\b'; then echo "${f#./}"; fi
  done)
# -x: each script is read with the scripts it sources, from the project's root as they are.
script_report=$(shellcheck -x -f gcc "${scripts[@]}" || true)
[ -z "$script_report" ] || echo "$script_report"
script_findings=$(grep -c . <<<"$script_report" || true)
scripts_summary="shellcheck: ${#scripts[@]} scripts, $script_findings findings"

listed=$(mktemp)
cmake -DJSON="$db" -DMEMBER=file -DOUT="$listed" -P scripts/json-members.cmake
mapfile -t files < <(grep -E "^$PWD/(common|Vorlam|Bexund|Mirdun|Minimiza|Vigia|tests|bench)/" "$listed" | sort -u)
# The native Linux part, on its own compile database.
cmake -DJSON="$native_db" -DMEMBER=file -DOUT="$listed" -P scripts/json-members.cmake
mapfile -t native_files < <(grep -E "^$PWD/(linux|tests/linux)/" "$listed" | sort -u)
rm -f "$listed"
[ ${#files[@]} -gt 0 ] || { echo "lint: no project sources in $db" >&2; exit 2; }
[ ${#native_files[@]} -gt 0 ] || { echo "lint: no project sources in $native_db" >&2; exit 2; }
count=$((${#files[@]} + ${#native_files[@]}))

# A clean run leaves a stamp; with no source, header or setting changed since, nothing to do.
stamp=$build/lint.clean
if [ -f "$stamp" ] && [ -z "$(find common Vorlam Bexund Mirdun Minimiza Vigia linux tests bench .clang-tidy "$db" "$native_db" -newer "$stamp" -print -quit)" ]; then
  echo "lint: $count files, 0 findings (none changed since the last run); $scripts_summary"
  [ "$script_findings" -eq 0 ]
  exit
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
printf '%s\n' "${native_files[@]}" | xargs -P"$(nproc)" -I{} bash -c 'lint_one "$@"' _ {} "$out" build-linux

# clang-tidy tells on stderr how many diagnostics it hid in headers that are not ours.
cat "$out"/*.txt | grep -vE '^[0-9]+ (warning|error)s?( and [0-9]+ (warning|error)s?)? generated\.$' || true
findings=$(cat "$out"/*.txt | grep -cE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' || true)
failed=$(find "$out" -name '*.failed' | wc -l)
echo "lint: $count files, $findings findings; $scripts_summary"
[ "$failed" -eq 0 ] || exit 1
mv "$stamp.new" "$stamp"
[ "$script_findings" -eq 0 ]
