#!/usr/bin/env bash
# Configures and builds the project in build/ (or $PLUSITEM_BUILD_DIR) with two jobs; extra
# arguments go to the configure step. PLUSITEM_BUILD_TARGETS (names separated by blanks) builds
# only those targets and what they need. The run command and the test command both build build/
# through here with the same settings, so the test command compiles only what the run command
# left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BUILD_DIR:-$root/build}
source "$root/scripts/ccache.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${PLUSITEM_BUILD_TYPE:-RelWithDebInfo} \
  "${plusitem_launcher[@]}" "$@" >/dev/null
targets=()
for t in ${PLUSITEM_BUILD_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$build" -j2 "${targets[@]}"
