#!/usr/bin/env bash
# Starts or stops a private X server (Xvfb, 1280x800, 24 bits, 96 dpi, no TCP) for the tests that
# need a real X11 display. The server picks a free display number itself (-displayfd), so several
# runs on one machine never collide.
#
#   xvfb.sh start PIDFILE   prints the display (":N"); records the server's process id in PIDFILE
#                           and the display in PIDFILE.display. Idempotent: when the recorded
#                           server still runs, prints its display and starts nothing.
#   xvfb.sh stop PIDFILE    ends exactly the recorded process and removes both files.
set -euo pipefail
action=${1:?usage: xvfb.sh start|stop PIDFILE}
pidfile=${2:?usage: xvfb.sh start|stop PIDFILE}
displayfile=$pidfile.display

running() { [[ -f $pidfile ]] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }

case $action in
start)
  if running && [[ -s $displayfile ]]; then
    cat "$displayfile"
    exit 0
  fi
  rm -f "$pidfile" "$displayfile"
  mkdir -p "$(dirname "$pidfile")"
  numberfile=$(mktemp)
  trap 'rm -f "$numberfile"' EXIT
  # The server writes its display number to descriptor 3 once it accepts connections.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp -noreset \
    3>"$numberfile" >"$pidfile.log" 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 1 100); do
    if [[ -s $numberfile ]] && grep -q '^[0-9][0-9]*$' "$numberfile"; then
      echo ":$(cat "$numberfile")" | tee "$displayfile"
      exit 0
    fi
    running || break
    sleep 0.1
  done
  echo "Xvfb did not start; see $pidfile.log" >&2
  if running; then kill "$(cat "$pidfile")"; fi
  rm -f "$pidfile"
  exit 1
  ;;
stop)
  if running; then
    kill "$(cat "$pidfile")"
    for _ in $(seq 1 50); do running || break; sleep 0.1; done
  fi
  rm -f "$pidfile" "$displayfile"
  ;;
*) echo "usage: xvfb.sh start|stop PIDFILE" >&2; exit 2 ;;
esac
