#!/usr/bin/env bash
# scripts/configure.sh PRESET: configures the build folder of a CMake preset. CMake picks the
# compilers once per build folder and keeps them in its cache, so a folder made before a change
# of the toolchain files or presets is made anew.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
dir=$(sed -n "/\"name\": \"$preset\"/,/binaryDir/s/.*\"binaryDir\": \"\${sourceDir}\/\([^\"]*\)\".*/\1/p" CMakePresets.json | head -n1)
[ -n "$dir" ] || { echo "no preset $preset" >&2; exit 2; }
stamp=$(cat cmake/mingw-*.cmake cmake/clang-*.cmake cmake/windows-target.cmake CMakePresets.json | sha1sum | cut -d' ' -f1)
fresh=()
if [ -f "$dir/CMakeCache.txt" ] && [ "$(cat "$dir/.toolchain-stamp" 2>/dev/null)" != "$stamp" ]; then
  fresh=(--fresh)
fi
cmake --preset "$preset" "${fresh[@]}" >/dev/null
echo "$stamp" >"$dir/.toolchain-stamp"
