#!/usr/bin/env bash
# The run command: installs what is missing, builds, creates the embedded demo database and the
# configuration files beside the host program, and starts the host. Without a display, it runs
# the host under Xvfb, opens the dialog, saves a screenshot and says where.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
# Only what it runs: the plug-in, its driver and the host (the tests are the test command's).
PLUSITEM_BUILD_TARGETS="Plus_item plusitem_firebird plusitem-host" bash "$root/scripts/build.sh"
bin="$build/bin"
bash "$root/scripts/make-demo.sh" "$bin"

# Embedded Firebird keeps its lock files here.
export FIREBIRD_LOCK="$build/fblock"
mkdir -p "$FIREBIRD_LOCK"

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  # On Wayland the dialog runs through XWayland (Qt's xcb platform).
  [[ -n ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]] && export QT_QPA_PLATFORM=xcb
  exec "$bin/plusitem-host"
fi

shot="$build/dialog-screenshot.png"
echo "No display: running the host under Xvfb to take a screenshot of the dialog."
xvfb-run -a -s "-screen 0 1280x800x24" "$bin/plusitem-host" --screenshot "$shot"
echo "Screenshot of the dialog: $shot"
