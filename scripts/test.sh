#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts the Firebird server and the X server
# (Xvfb) the tests need, runs every test with ctest, runs every test once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs the tests of the calls handed to the
# connection's thread once more in a build with ThreadSanitizer, runs each fuzz target briefly,
# and stops what it started. Each build after the first runs in the background below the tests'
# priority while the tests of the build before it run: the tests mostly wait (on the database,
# the X server, their own time bounds), and the compiler takes what they leave.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLUSITEM_BUILD_DIR:-$root/build}
asan_build=${PLUSITEM_ASAN_BUILD_DIR:-$root/build-asan}

# Each step's time, at its end, so that a change that slows the workbench is seen (the table in
# docs/PERFORMANCE.md comes from these lines).
step_start=$SECONDS
step_done() {
  echo "== step done: $1 ($((SECONDS - step_start)) s)"
  step_start=$SECONDS
}

# Work in the background, below the tests' priority (NICE 10 for the builds the tests wait for
# next, 19 for the fuzz targets, which take what is left), in a process group of its own: started
# with its name, log and priority, waited for with its name; its failure fails the run with its
# log's end. A run that ends early ends the work still running.
declare -A background_pids
background_build() {
  local name=$1 log=$2 priority=$3
  shift 3
  mkdir -p "$(dirname "$log")"
  setsid bash -c 'started=$SECONDS; nice -n "$3" "${@:4}" >"$2" 2>&1 || exit
    echo "== step done: $1, in the background ($((SECONDS - started)) s)"' \
    _ "$name" "$log" "$priority" "$@" &
  background_pids[$name]=$!
}
wait_for_build() {
  local name=$1 log=$2
  if ! wait "${background_pids[$name]}"; then
    unset "background_pids[$name]"
    tail -n 80 "$log" >&2
    echo "the $name failed; its log is $log" >&2
    exit 1
  fi
  unset "background_pids[$name]"
  step_done "waiting for the $name"
}

mkdir -p "$build/tests"
pidfile="$build/tests/firebird-server.pid"
xvfbpid="$build/tests/xvfb.pid"
clean_up() {
  local pid
  for pid in "${background_pids[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  bash "$root/scripts/xvfb.sh" stop "$xvfbpid"
  bash "$root/scripts/firebird-server.sh" stop "$pidfile"
}
trap clean_up EXIT

bash "$root/scripts/install-deps.sh" --tests
step_done "packages"
# The main build is the run command's, with the same settings: what the run command built is not
# compiled again.
bash "$root/scripts/build.sh"
step_done "main build"
# The sanitizer build compiles every file again: as a unity build (a few files a compile, so the
# Qt and test headers are read far fewer times), optimised lightly with line tables only, which
# is all a report's stack needs. The main build above stays one file a compile, where a file
# that lacks an include of its own fails. Our own code builds without a warning: here, where
# every file of ours is compiled anyway, a new one fails the run.
asan_log="$asan_build/build.log"
background_build "sanitizer build" "$asan_log" 10 env PLUSITEM_BUILD_DIR="$asan_build" \
  bash "$root/scripts/build.sh" -DPLUSITEM_ASAN=ON -DPLUSITEM_WERROR=ON -DCMAKE_UNITY_BUILD=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
# The fuzz targets: built, then each run for its 20 seconds over its seeds, two at a time.
fuzz_build=${PLUSITEM_FUZZ_BUILD_DIR:-$root/build-fuzz}
fuzz_log="$fuzz_build/build.log"
background_build "fuzz build and runs" "$fuzz_log" 19 bash "$root/scripts/fuzz-runs.sh" \
  "$fuzz_build/logs"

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
step_done "ctest, main build"
wait_for_build "sanitizer build" "$asan_log"

# The thread sanitizer's build, while the sanitizer build's tests run: a unity build of the
# targets its tests need only.
tsan_build=${PLUSITEM_TSAN_BUILD_DIR:-$root/build-tsan}
tsan_log="$tsan_build/build.log"
background_build "thread sanitizer build" "$tsan_log" 10 env PLUSITEM_BUILD_DIR="$tsan_build" \
  PLUSITEM_BUILD_TARGETS="db_tests data_tests dialog_tests plusitem_firebird tsan_probe" \
  bash "$root/scripts/build.sh" -DPLUSITEM_TSAN=ON -DPLUSITEM_WERROR=ON -DCMAKE_UNITY_BUILD=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"

# The same tests with the sanitizers, over the same Firebird server and X server. Every report
# (memory error, leak at exit, undefined behaviour) fails the run: the instrumented programs stop
# with an error, and each report is also written to a log file, so that one from a process whose
# exit status a test does not look at counts as well. Suppressions name third-party libraries
# only; the reason is beside each line.
sanitizer_logs="$asan_build/sanitizer-logs"
rm -rf "$sanitizer_logs" "$asan_build/tracer-crashes"
mkdir -p "$asan_build/tests/fblock" "$asan_build/tests/tmp" "$sanitizer_logs"
# Without a session bus, Qt's D-Bus thread forks a helper to start one (autolaunch). A child
# forked while another thread holds a sanitizer's allocator lock spins on it for ever, before its
# exec (seen: a dialog test waiting on it). The instrumented runs name a bus that is not there,
# so nothing is forked; nothing here needs a session bus.
no_session_bus=unix:path=/nonexistent/plusitem-no-session-bus
asan_ctest() (
  cd "$asan_build"
  export DBUS_SESSION_BUS_ADDRESS=$no_session_bus
  # The run-time's hook on __tls_get_addr records the thread-local blocks of libraries loaded
  # later, for the leak check to scan. It takes a block that malloc placed 16 bytes into a page
  # for one of an old glibc's and reads a bogus range from the bytes before it; LeakSanitizer's
  # tracer then crashed at exit ("Tracer caught signal 11") whenever the layout put a block
  # there: every run of data_tests from a clone in /tmp. Without the hook the leak check still
  # finds those blocks, as the heap blocks they are, and the suite's reports are the same (none).
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1:intercept_tls_get_addr=0:log_path=$sanitizer_logs/asan:log_exe_name=1"
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp:log_path=$sanitizer_logs/ubsan:log_exe_name=1"
  # The plug-in's load, show and unload cycle runs many times here: each one would leave a leak.
  export PLUSITEM_PLUGIN_CYCLES=200
  # Qt Test ends a test function after 5 minutes; those cycles may take longer when instrumented.
  export QTEST_FUNCTION_TIMEOUT=1800000
  ctest --output-on-failure -j2 "$@"
)
# LeakSanitizer's own tracer now and then crashes while it stops a program's threads at exit
# ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"): a fault of the
# sanitizer's run-time, which says nothing about the program but fails its test. True when a log
# is that and nothing else.
only_tracer_crash() {
  grep -q "^Tracer caught signal" "$1" || return 1
  grep -q "LeakSanitizer has encountered a fatal error" "$1" || return 1
  ! grep -qE "ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error" "$1"
}
set_tracer_crashes_aside() {
  local log
  for log in "$sanitizer_logs"/*; do
    [[ -f $log ]] && only_tracer_crash "$log" || continue
    echo "LeakSanitizer's tracer crashed at exit: $(basename "$log") set aside" >&2
    mkdir -p "$asan_build/tracer-crashes"
    mv "$log" "$asan_build/tracer-crashes/"
  done
}
# A failed test runs once more only when such a crash of its own program is all that went wrong:
# its own tests all passed, it did not time out, and its program left a tracer crash and no other
# report. Anything else (a report, a wrong value, an abort, a hang) fails the run at the first
# try. A report written by either try fails the run, whatever the test's own result.
status=0
junit="$asan_build/ctest-junit.xml"
rm -f "$junit"
asan_ctest --output-junit "$junit" "$@" || status=$?
if ((status != 0)) && [[ -f $junit ]]; then
  (cd "$asan_build" && ctest --show-only=json-v1) >"$asan_build/ctest-tests.json"
  if retry=$(python3 "$root/scripts/tracer-crash-retry.py" "$junit" "$sanitizer_logs" \
    "$asan_build/ctest-tests.json") && [[ -n $retry ]]; then
    set_tracer_crashes_aside
    status=0
    asan_ctest -R "^($(paste -sd'|' <<<"$retry"))\$" || status=$?
  fi
fi
set_tracer_crashes_aside
if compgen -G "$sanitizer_logs/*" >/dev/null; then
  for log in "$sanitizer_logs"/*; do
    echo "== $log" >&2
    head -n 80 "$log" >&2
  done
  echo "the sanitizers reported the faults above" >&2
  exit 1
fi
if ((status != 0)); then exit "$status"; fi
step_done "ctest, sanitizer build"

wait_for_build "thread sanitizer build" "$tsan_log"

# The hand-over of the database calls to the connection's thread under ThreadSanitizer: the
# connection's own tests with the server frozen (break-off, reconnect, a lost transaction) and
# the dialog's window tests, where every call crosses. Any report fails the run.
mkdir -p "$tsan_build/tests/fblock" "$tsan_build/tests/tmp"
(
  cd "$tsan_build"
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:suppressions=$root/tests/sanitizers/tsan.supp"
  export DBUS_SESSION_BUS_ADDRESS=$no_session_bus
  export PLUSITEM_TEST_CLASS=DialogWindowTest
  ctest --output-on-failure -R '^(db_server_freeze|dialog_tests)$'
)
# The data layer's threads (the live view, the load ahead, the undo history, the reconnects) under
# suppressions that see our own races, and the probe that proves they do: it passes only when its
# deliberate race is reported.
(
  cd "$tsan_build"
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:detect_deadlocks=0:suppressions=$root/tests/sanitizers/tsan-narrow.supp"
  export DBUS_SESSION_BUS_ADDRESS=$no_session_bus
  ctest --output-on-failure -R '^(data_tests|tsan_probe)$'
)
step_done "ctest, thread sanitizer build"

# Any finding of the fuzz targets fails the run; its input is in build-fuzz/fuzz/artifacts.
wait_for_build "fuzz build and runs" "$fuzz_log"
