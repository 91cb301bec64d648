#!/usr/bin/env bash
# scripts/build-linux.sh [TARGET...]: builds the native Linux part (linux/: the applier of the lab
# threads' scheduling, and its tests) into build-linux/, the given targets or all of them. Make
# rebuilds the applier only when its source changed; a rebuild is a new file, without the
# CAP_SYS_NICE granted to the old one. Then, and only then, one line on standard output says so,
# for the caller to pass on; the build's own output goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-linux"
applier=$build/sched-apply
getcap=$(command -v getcap || echo /usr/sbin/getcap)
has_capability() { [ -x "$getcap" ] && "$getcap" "$applier" 2>/dev/null | grep -q cap_sys_nice; }

had=0
if [ -f "$applier" ] && has_capability; then had=1; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S linux -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}" -j"$(nproc)" >/dev/null
if [ "$had" -eq 1 ] && ! has_capability; then
  echo "$applier was rebuilt, which took away its CAP_SYS_NICE: sudo setcap cap_sys_nice=ep $PWD/$applier"
fi
