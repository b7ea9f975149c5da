#!/usr/bin/env bash
# Builds the unit tests of the threaded paths with ThreadSanitizer into their
# own folder (./build-tsan) and runs each test group in a process of its own
# (a group's reports are then its own). Arguments name the groups to run
# (gtest suite prefixes); without any, the groups with threads of their own.
# Fails when a group fails or the sanitizer reports anything.
#
# Slow: the build alone takes well over ten minutes on two cores without a
# warm compiler cache, and the groups several minutes more, so it is not part
# of .ci/run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORLIX_TSAN_BUILD_DIR:-$root/build-tsan}"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g -fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
fi
cmake --build "$build" --parallel "${ORLIX_BUILD_PARALLEL:-$(nproc)}" \
  --target orlix_drawing_tests orlix_render_tests

drawing="$build/tests/platform/drawing/orlix_drawing_tests"
render="$build/tests/platform/render/orlix_render_tests"
groups=("$@")
if [[ ${#groups[@]} -eq 0 ]]; then
  groups=(DbDxfParallelRead PackedTransform DbDxfThreadedWrite DxfGroupPack PackedProperties
          ViewPlaceOrder DrawingCache. DrawingCacheFill ViewAfterUndo FrameReuse CurveSamples)
fi

export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0} suppressions=$root/tests/tsan-suppressions.txt"
logs=$(mktemp -d)
status=0
for group in "${groups[@]}"; do
  program="$drawing"
  if "$render" --gtest_list_tests --gtest_filter="$group*" 2>/dev/null | grep -q '^  '; then
    program="$render"
  fi
  log="$logs/${group%.}.log"
  result=0
  "$program" --gtest_filter="$group*" >"$log" 2>&1 || result=$?
  reports=$(grep -c 'WARNING: ThreadSanitizer' "$log" || true)
  echo "$group: exit $result, $reports reports"
  if [[ $result -ne 0 || $reports -ne 0 ]]; then
    status=1
    echo "  see $log"
  fi
done
exit $status
