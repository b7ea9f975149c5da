#!/usr/bin/env bash
# Sets up, builds and runs every test, on the build users get (the one
# scripts/run.sh builds, in the same folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORLIX_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
ORLIX_BUILD_DIR="$build" bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# A scenario spends about half its time waiting for the program it drives,
# so twice as many run as there are processors.
ctest --output-on-failure --parallel "${ORLIX_TEST_PARALLEL:-$(( $(nproc) * 2 ))}" --timeout 300
