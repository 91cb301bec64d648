#!/usr/bin/env bash
# Runs the built tests under Wine in a private Xvfb; arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TESTS_IN_XVFB:-}" ]; then
  TESTS_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
source scripts/wine-env.sh
wine_prefix_for test
wine_services_up
trap wine_services_down EXIT
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$jobs" "$@" </dev/null
