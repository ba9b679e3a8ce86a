#!/usr/bin/env bash
# Builds every fuzz target, then runs each for 20 seconds over its seeds, two at a time (one per
# core): fuzz-runs.sh LOGDIR. Each target's output goes to LOGDIR/TARGET.log; any finding fails
# with the end of that log (the failing input is saved in build-fuzz/fuzz/artifacts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs=${1:?usage: fuzz-runs.sh LOGDIR}
mkdir -p "$logs"
bash "$root/scripts/fuzz.sh" --build-only
fuzz_pair() {
  local pids=() target failed=0
  for target in "$@"; do
    PLUSITEM_FUZZ_BUILT=1 bash "$root/scripts/fuzz.sh" "$target" 20 >"$logs/$target.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      target=${*:$((i + 1)):1}
      tail -n 60 "$logs/$target.log" >&2
      echo "fuzz target $target failed; its input is in build-fuzz/fuzz/artifacts" >&2
      failed=1
    fi
  done
  return "$failed"
}
status=0
fuzz_pair config cp950 || status=1
fuzz_pair number rows || status=1
exit "$status"
