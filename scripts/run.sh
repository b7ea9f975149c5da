#!/usr/bin/env bash
# Sets up, builds the program as users get it and runs it on the sample
# drawing. Without a display it runs on Qt's offscreen platform and quits once
# it has started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORLIX_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
ORLIX_BUILD_DIR="$build" bash "$root/scripts/build.sh" orlix orlix_addon_header

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run: no display found, using the offscreen platform"
  export QT_QPA_PLATFORM=offscreen
  export ORLIX_QUIT_AFTER_START=1
fi
exec "$build/bin/orlix" "$@" "$root/samples/sample.dxf"
