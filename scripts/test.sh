#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORLIX_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
# What is tested is what users get: no benchmark programs, no commands that
# only tests use.
ORLIX_BENCH=OFF ORLIX_TEST_COMMANDS=OFF bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# A scenario spends about half its time waiting for the program it drives,
# so twice as many run as there are processors.
ctest --output-on-failure --parallel "${ORLIX_TEST_PARALLEL:-$(( $(nproc) * 2 ))}" --timeout 300
