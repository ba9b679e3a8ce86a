#!/usr/bin/env bash
# Runs one libFuzzer target for a number of seconds: fuzz.sh TARGET SECONDS [libFuzzer options].
# TARGET is config, cp950, number or rows. The targets are built with clang in build-fuzz/ (or
# $PLUSITEM_FUZZ_BUILD_DIR). The committed seeds in fuzz/corpus/TARGET are read, never written:
# new inputs go to the build folder, and an input that fails is saved there as crash-* or
# leak-*, to be added to the seeds once its fault is repaired. fuzz.sh --build-only builds every
# target and runs none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_FUZZ_BUILD_DIR:-$root/build-fuzz}
target=${1:?usage: fuzz.sh TARGET SECONDS [libFuzzer options] | fuzz.sh --build-only}

# A unity build: a few files a compile, through the compiler cache the other builds use.
if [[ ! -f $build/CMakeCache.txt ]]; then
  source "$root/scripts/ccache.sh"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLUSITEM_FUZZ=ON -DPLUSITEM_TESTS=OFF -DCMAKE_UNITY_BUILD=ON "${plusitem_launcher[@]}" >/dev/null
fi
if [[ $target == --build-only ]]; then
  cmake --build "$build" -j2 --target fuzz_config fuzz_cp950 fuzz_number fuzz_rows >/dev/null
  exit 0
fi
seconds=${2:?usage: fuzz.sh TARGET SECONDS [libFuzzer options]}
shift 2
# PLUSITEM_FUZZ_BUILT: built already (the test command runs targets side by side).
if [[ -z ${PLUSITEM_FUZZ_BUILT:-} ]]; then
  cmake --build "$build" -j2 --target "fuzz_$target" >/dev/null
fi

work="$build/fuzz/corpus-$target"
mkdir -p "$work" "$build/fuzz/artifacts"
cd "$build/fuzz"
# Leaks are failures too; any sanitizer report ends the run with an error.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  "./fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$target-" \
  "$@" "$work" "$root/fuzz/corpus/$target"
