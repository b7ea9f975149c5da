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
# A scenario file keeps a processor busy for about a fifth of its time (the
# rest is the program's own timers and the waits for what it shows), so four
# times as many run as there are processors.
ctest --output-on-failure --parallel "${ORLIX_TEST_PARALLEL:-$(( $(nproc) * 4 ))}" --timeout 300
