#!/usr/bin/env bash
# Runs the built tests under Wine in a private Xvfb; arguments go to ctest. BUILD_DIR (default
# build) names the build, WINE_ARCH (win32, the default, or win64) the kind of Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
wine_prefix_for test "${WINE_ARCH:-win32}"
hold_prefix scripts/run-tests.sh "$@"
start_xvfb
wine_services_up
trap 'wine_services_down; stop_xvfb' EXIT
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$jobs" "$@" </dev/null
