#!/usr/bin/env bash
# Configures and builds the project in build/ (or $PLUSITEM_BUILD_DIR) with two jobs; extra
# arguments go to the configure step. PLUSITEM_BUILD_TARGETS (names separated by blanks) builds
# only those targets and what they need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${PLUSITEM_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
targets=()
for t in ${PLUSITEM_BUILD_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$build" -j2 "${targets[@]}"
