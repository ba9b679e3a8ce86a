#!/usr/bin/env bash
# The benchmark command: builds a Release build with the benchmarks in build-bench/ (or
# $PLUSITEM_BENCH_DIR), starts the Firebird server the server figures need (or uses the one that
# already listens on 127.0.0.1:3050), runs every benchmark and prints their tables, and stops
# what it started. Never part of the test run.
#
#   bash scripts/bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BENCH_DIR:-$root/build-bench}

bash "$root/scripts/install-deps.sh" >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLUSITEM_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target bench_record_set bench_account_names bench_hand_over bench_find bench_live \
  plusitem_firebird bench_open_speed bench_open_plain_c_host bench_open_bare_window >/dev/null
bin="$build/bin"

# Embedded Firebird keeps its lock files here; the benchmarks' databases live in the build.
export FIREBIRD_LOCK="$build/tests/fblock"
mkdir -p "$FIREBIRD_LOCK" "$build/tests/tmp"
pidfile="$build/bench-firebird-server.pid"
bash "$root/scripts/firebird-server.sh" start "$pidfile"
# A private X server for the open-speed figures (the windows are really mapped).
xvfb_pidfile="$build/bench-xvfb.pid"
stop_all() {
  bash "$root/scripts/firebird-server.sh" stop "$pidfile"
  bash "$root/scripts/xvfb.sh" stop "$xvfb_pidfile"
}
trap stop_all EXIT
export PLUSITEM_FB_SERVER=127.0.0.1

echo "Release build, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start."
echo "Figures: median (lowest–highest) of the repetitions inside one run."
echo
echo "## Opening the item record set (embedded)"
echo
"$bin/bench_record_set"
echo
echo "## A window of 20 account names, and posting one change"
echo
"$bin/bench_account_names"
echo
echo "## Handing the calls to the connection's thread (embedded)"
echo
"$bin/bench_hand_over"
echo
echo "## Finding an item as the user types (embedded)"
echo
"$bin/bench_find"
echo
echo "## Other tills' commits in the open dialog (live view)"
echo
"$bin/bench_live"
echo
echo "## Opening: from a host's start to the dialog's window (embedded demo database, Xvfb)"
echo
# The demo database and its configuration beside the programs, as the run command makes them.
bash "$root/scripts/make-demo.sh" "$bin" >/dev/null
(
  cd "$bin"
  export DISPLAY=$(bash "$root/scripts/xvfb.sh" start "$xvfb_pidfile")
  export QT_QPA_PLATFORM=xcb FIREBIRD_LOCK="$build/fblock"
  mkdir -p "$FIREBIRD_LOCK"
  ./bench_open_speed 20 "bare Qt window=./bench_open_bare_window" \
    "dialog from a plain C host=./bench_open_plain_c_host"
)
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
