#!/usr/bin/env bash
# scripts/configure.sh PRESET: configures the build folder of a CMake preset. CMake picks the
# compilers once per build folder and keeps them in its cache, so a folder made before a change
# of the toolchain files or presets is made anew.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
dir=$(cmake -DJSON=CMakePresets.json -DARRAY=configurePresets -DWHERE="name=$preset" -DMEMBER=binaryDir \
  -DOUT=/dev/stdout -P scripts/json-members.cmake)
[ -n "$dir" ] || { echo "no preset $preset" >&2; exit 2; }
dir=${dir#"\${sourceDir}/"}
stamp=$(cat cmake/mingw-*.cmake cmake/clang-*.cmake cmake/windows-target.cmake CMakePresets.json | sha1sum | cut -d' ' -f1)
fresh=()
if [ -f "$dir/CMakeCache.txt" ] && [ "$(cat "$dir/.toolchain-stamp" 2>/dev/null)" != "$stamp" ]; then
  fresh=(--fresh)
fi
cmake --preset "$preset" "${fresh[@]}" >/dev/null
echo "$stamp" >"$dir/.toolchain-stamp"
