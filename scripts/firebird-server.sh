#!/usr/bin/env bash
# Starts or stops a Firebird server on 127.0.0.1 for the tests that need a real login or a second
# process. "start" records the server's process id in the given file; "stop" ends exactly that
# process. Idempotent: starting when our recorded server still runs does nothing.
set -euo pipefail
action=${1:?usage: firebird-server.sh start|stop PIDFILE}
pidfile=${2:?usage: firebird-server.sh start|stop PIDFILE}

# A server that died stays a zombie when nobody reaps it (it runs in the background of a script
# that has ended): kill -0 still succeeds on it, so its state is read instead.
running() {
  [[ -f $pidfile ]] || return 1
  local state
  state=$(ps -o stat= -p "$(cat "$pidfile")" 2>/dev/null) || return 1
  [[ -n $state && $state != Z* ]]
}

case $action in
start)
  if running; then exit 0; fi
  if ss -ltn 2>/dev/null | grep -q '127.0.0.1:3050 '; then
    echo "A Firebird server already listens on 127.0.0.1:3050; using it." >&2
    rm -f "$pidfile"
    exit 0
  fi
  # The server keeps its lock files here; /run is empty after a reboot. A test that starts it
  # again passes on the lock folder of its embedded databases, which is not the server's.
  install -d -o firebird -g firebird -m 0770 /run/firebird3.0
  unset FIREBIRD_LOCK
  # Default signal handling whoever starts it: a test that starts it again passes on signals it
  # ignores, and a server that ignores the thread-cancel signal never ends on SIGTERM.
  setpriv --reuid=firebird --regid=firebird --init-groups env --default-signal /usr/sbin/firebird \
    >"${pidfile%.pid}.log" 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 1 50); do
    if ss -ltn 2>/dev/null | grep -q '127.0.0.1:3050 '; then exit 0; fi
    sleep 0.2
  done
  echo "The Firebird server did not start; see ${pidfile%.pid}.log" >&2
  exit 1
  ;;
stop)
  if running; then
    kill "$(cat "$pidfile")"
    for _ in $(seq 1 50); do running || break; sleep 0.1; done
    # A server that does not shut down in five seconds is ended all the same.
    if running; then kill -KILL "$(cat "$pidfile")"; fi
  fi
  rm -f "$pidfile"
  ;;
*) echo "usage: firebird-server.sh start|stop PIDFILE" >&2; exit 2 ;;
esac
