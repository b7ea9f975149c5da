#!/usr/bin/env bash
# Configures and builds (Ninja and ccache when present) what users get into
# ./build: the program, its files and the tests, without the developers'
# test commands and benchmark programs.
#   bash scripts/build.sh [TARGET ...]   only those targets (and what they need)
#   ORLIX_DEV=1 bash scripts/build.sh    the development build, in ./build-dev:
#                                        the test commands and bench/ as well
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dev="${ORLIX_DEV:-0}"
[[ "$dev" == OFF ]] && dev=0
if [[ "$dev" != 0 ]]; then
  build="${ORLIX_BUILD_DIR:-$root/build-dev}"
  default_extras=ON
else
  build="${ORLIX_BUILD_DIR:-$root/build}"
  default_extras=OFF
fi

# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
# Let it keep what units built with a precompiled header give (nothing here
# reads the time or date of a build).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"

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
# ORLIX_BENCH and ORLIX_TEST_COMMANDS (ON/OFF) override the configuration's
# choice one by one.
bench="${ORLIX_BENCH:-$default_extras}"
test_commands="${ORLIX_TEST_COMMANDS:-$default_extras}"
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
# Let automoc look again at every target's headers when a header changed
# since the last build: one that gained Q_OBJECT is otherwise missed by an
# existing build tree.
seen="$build/.headers-seen"
if [[ -f "$seen" ]] && [[ -n "$(find "$root" -path "$root/build*" -prune -o -name '*.h' -newer "$seen" -print -quit)" ]]; then
  find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
fi
touch "$seen"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "${ORLIX_BUILD_PARALLEL:-$(nproc)}" "${targets[@]}"
