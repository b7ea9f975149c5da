#!/usr/bin/env bash
# Builds Orlix with the address (and undefined-behaviour) sanitizer into its
# own folder (./build-asan) and runs the unit tests and the end-to-end
# scenarios there. Arguments go to ctest (e.g. -L 'orlix_ui|e2e' to run a
# part); without any, every test runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORLIX_ASAN_BUILD_DIR:-$root/build-asan}"

ORLIX_SANITIZE=1 ORLIX_BUILD_DIR="$build" bash "$root/scripts/build.sh"

# A report stops the test that met it; leaks are left to a run of their own,
# as Qt and the fonts it loads keep memory to the end by design.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The sanitized program is several times slower: the scenarios get room.
ctest --output-on-failure --parallel "${ORLIX_TEST_PARALLEL:-4}" --timeout 900 "$@"
