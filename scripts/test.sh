#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts the Firebird server the tests need,
# runs every test with ctest, and stops what it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

mkdir -p "$build/tests/fblock" "$build/tests/tmp"
pidfile="$build/tests/firebird-server.pid"
bash "$root/scripts/firebird-server.sh" start "$pidfile"
trap 'bash "$root/scripts/firebird-server.sh" stop "$pidfile"' EXIT

export PLUSITEM_FB_SERVER=127.0.0.1
cd "$build"
ctest --output-on-failure -j2 "$@"
