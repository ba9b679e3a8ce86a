#!/usr/bin/env bash
# Takes the README's pictures, docs/dialog.png of the dialog, docs/conflict.png of the conflict
# box and docs/waiting.png of the waiting box: builds what is missing, creates the demo database,
# and runs the host with --screenshot, plusitem-conflict-picture and plusitem-waiting-picture
# under Xvfb (a bare X server at 96 dpi, no window manager). Run by hand after a change to the
# window's look; the test run does not use it.
#
#   bash scripts/screenshot.sh [OUTPUT.png [CONFLICT.png [WAITING.png]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/docs/dialog.png}")
conflict=$(realpath -m "${2:-$root/docs/conflict.png}")
waiting=$(realpath -m "${3:-$root/docs/waiting.png}")

# An existing build keeps its settings; only the pieces the picture needs are brought up
# to date.
if [[ -f $build/CMakeCache.txt ]]; then
  cmake --build "$build" -j2 --target plusitem-host Plus_item plusitem_firebird \
    plusitem-conflict-picture plusitem-waiting-picture
else
  bash "$root/scripts/build.sh"
fi
bin="$build/bin"
bash "$root/scripts/make-demo.sh" "$bin"

# Embedded Firebird keeps its lock files here.
export FIREBIRD_LOCK="$build/fblock"
mkdir -p "$FIREBIRD_LOCK" "$(dirname "$out")" "$(dirname "$conflict")" "$(dirname "$waiting")"

# The X server's own settings decide the picture: Qt's xcb platform at 96 dpi and scale 1.
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
export QT_QPA_PLATFORM=xcb
# The dialog as it first opens: no layout remembered from the user's own dialogs.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$bin/plusitem-host" --screenshot "$out"
echo "Picture of the dialog: $out"
# The conflict program finds the demo's configuration files beside itself, as the host does.
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$bin/plusitem-conflict-picture" "$conflict"
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$bin/plusitem-waiting-picture" "$waiting"
