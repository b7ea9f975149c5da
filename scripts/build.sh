#!/usr/bin/env bash
# Configures and builds into ./build (Ninja and ccache when present).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORLIX_BUILD_DIR:-$root/build}"

# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# Optimised without debug information by default: the whole tree and its tests
# build in well under half the time that debug information costs. Set
# ORLIX_BUILD_TYPE=RelWithDebInfo (or Debug) for a build to debug.
build_type="${ORLIX_BUILD_TYPE:-Release}"
# ORLIX_SANITIZE=1 makes a build with -fsanitize=address,undefined; give it a
# folder of its own (ORLIX_BUILD_DIR=build-asan), as its objects differ.
# It is optimised less, which builds it faster and keeps its reports readable.
sanitize=OFF
release_flags="-O2 -DNDEBUG"
if [[ "${ORLIX_SANITIZE:-0}" != 0 && "${ORLIX_SANITIZE:-}" != OFF ]]; then
  sanitize=ON
  release_flags="-O1 -DNDEBUG"
fi
# The benchmark programs (bench/) and the commands only tests use are built
# unless the environment says OFF: scripts/test.sh builds what users get.
bench="${ORLIX_BENCH:-ON}"
test_commands="${ORLIX_TEST_COMMANDS:-ON}"
settings=("CMAKE_BUILD_TYPE:STRING=$build_type" "ORLIX_SANITIZE:BOOL=$sanitize"
          "ORLIX_BENCH:BOOL=$bench" "ORLIX_TEST_COMMANDS:BOOL=$test_commands")
options=(-DCMAKE_CXX_FLAGS_RELEASE="$release_flags")
stale=0
for setting in "${settings[@]}"; do
  options+=("-D$setting")
  grep -qxF "$setting" "$build/CMakeCache.txt" 2>/dev/null || stale=1
done
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" "${generator[@]}" "${options[@]}"
elif [[ $stale != 0 ]]; then
  cmake "$build" "${options[@]}" >/dev/null
fi
# Let automoc look again at every target's headers: a header that gained
# Q_OBJECT since the last build is otherwise missed by an existing build tree.
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" --parallel "${ORLIX_BUILD_PARALLEL:-$(nproc)}"
