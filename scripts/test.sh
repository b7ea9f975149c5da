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
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
