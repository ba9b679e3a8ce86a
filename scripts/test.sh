#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts the Firebird server and the X server
# (Xvfb) the tests need, runs every test with ctest, runs each fuzz target briefly, and stops what
# it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

mkdir -p "$build/tests"
pidfile="$build/tests/firebird-server.pid"
xvfbpid="$build/tests/xvfb.pid"
stop_servers() {
  bash "$root/scripts/xvfb.sh" stop "$xvfbpid"
  bash "$root/scripts/firebird-server.sh" stop "$pidfile"
}
trap stop_servers EXIT
bash "$root/scripts/firebird-server.sh" start "$pidfile"
# Tests that need a real X11 display (ctest label "display": the window tests on xcb, with input
# through the X server) use this private one, never the desktop's.
DISPLAY=$(bash "$root/scripts/xvfb.sh" start "$xvfbpid")
export DISPLAY
unset WAYLAND_DISPLAY

export PLUSITEM_FB_SERVER=127.0.0.1
# The test that stops the server in the middle of a write ends this process and starts it again.
export PLUSITEM_FB_SERVER_PIDFILE=$pidfile

mkdir -p "$build/tests/fblock" "$build/tests/tmp"
(cd "$build" && ctest --output-on-failure -j2 "$@")

# Each fuzz target for a short while over its seeds; any finding fails the run.
fuzz_logs=${PLUSITEM_FUZZ_BUILD_DIR:-$root/build-fuzz}/logs
mkdir -p "$fuzz_logs"
for target in config cp950 number rows; do
  bash "$root/scripts/fuzz.sh" "$target" 20 >"$fuzz_logs/$target.log" 2>&1 || {
    tail -n 60 "$fuzz_logs/$target.log" >&2
    echo "fuzz target $target failed; its input is in build-fuzz/fuzz/artifacts" >&2
    exit 1
  }
done
