#!/usr/bin/env bash
# What a host developer does with the installed plug-in, checked end to end:
#
#   check.sh install BUILD SOURCE CLOSE_WINDOW VERSION
#     `cmake --install` into a fresh prefix; the layout, no run paths, every dependency found;
#     the guide's example host built with the CMake package and with pkg-config, each run, and
#     its Python lines run.
#   check.sh deb BUILD SOURCE CLOSE_WINDOW VERSION
#     `cpack -G DEB`; the package's files, dependencies and lintian's verdict; the guide's example
#     host built against the unpacked package and run with its plug-in, and its Python lines run.
#
# A run opens the dialog over a fresh embedded demo database with the example configuration
# files beside the host (for Python, named by a per-user settings file of the run's own), closes
# it with the window manager's close command, and expects the host to print the first item's ID.
# Each check has an X server of its own.
set -euo pipefail
mode=${1:?mode} build=${2:?build} source=${3:?source} close_window=${4:?tool} version=${5:?version}
multiarch=$(gcc -print-multiarch)
work=$(mktemp -d "$build/tests/tmp/$mode-XXXXXX")
xvfb_pid=$work/xvfb.pid
trap 'bash "$source/scripts/xvfb.sh" stop "$xvfb_pid"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A plug-in built with the sanitizers needs their run-time libraries loaded first; the example
# host, a plain C program, does not link them, so it is started with them preloaded. Its leak check
# stays off: LeakSanitizer's tracer crashes at the exit of such a preloaded, uninstrumented host
# (the plug-in's own leaks are checked by the tests that load it 200 times).
sanitizer_preload=$(ldd "$build/bin/libPlus_item.so" | awk '/lib(asan|ubsan)\.so/ { print $3 }' |
  paste -sd:)

# The fenced block that follows the line "<!-- example: NAME -->" in the guide.
example() {
  awk -v marker="<!-- example: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    found && inside { print }' "$2"
}

# No run path in an installed binary, and the dynamic loader finds all it links.
check_binary() {
  if readelf -d "$1" | grep -qE '\((RPATH|RUNPATH)\)'; then fail "$1 carries a run path"; fi
  local deps
  deps=$(ldd "$1")
  if grep -q 'not found' <<<"$deps"; then fail "$1: $(grep 'not found' <<<"$deps")"; fi
  if grep -qF -e "$build" -e "$source" <<<"$deps"; then fail "$1 links from the build tree"; fi
}

# demo_database FOLDER SQL_FOLDER EXAMPLES_FOLDER: a fresh demo database in the folder, with the
# example configuration files beside it naming it.
demo_database() {
  local dir=$1 sql=$2 examples=$3
  local db=$dir/shop.fdb
  { echo "CREATE DATABASE '$db' DEFAULT CHARACTER SET BIG_5;"
    cat "$sql/schema.sql" "$sql/live-updates.sql" "$sql/demo-data.sql"; } \
    >"$dir/create.sql"
  isql-fb -q -b -ch UTF8 -i "$dir/create.sql"
  cp "$examples/dbxconnections.ini" "$examples/dbxdrivers.ini" "$dir/"
  sed -i "s|^Database=.*|Database=$db|" "$dir/dbxconnections.ini"
}

# show_dialog EXPECTED COMMAND...: the command's dialog, closed by the window manager's close
# command; the command must print EXPECTED.
show_dialog() {
  local expected=$1
  shift
  "$close_window" "加減項目" 60 &
  local closer=$!
  local out
  local status=0
  out=$(timeout 120 env ${sanitizer_preload:+LD_PRELOAD="$sanitizer_preload"} \
    ${sanitizer_preload:+ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"} "$@") || status=$?
  if ((status != 0)); then
    kill "$closer" 2>/dev/null || true
    fail "$* ended with status $status: $out"
  fi
  wait "$closer" || fail "the dialog of $* did not show"
  [[ $out == "$expected" ]] || fail "$* printed '$out', not '$expected'"
  echo "$*: $out"
}

# run_host HOST SQL_FOLDER EXAMPLES_FOLDER: the host's dialog over a fresh database; the host must
# print the first item's ID.
run_host() {
  demo_database "$(dirname "$1")" "$2" "$3"
  show_dialog "ITEM_ID: A01" "$1"
}

# run_python GUIDE FOLDER PLUGIN SQL_FOLDER EXAMPLES_FOLDER: the guide's Python lines, loading the
# given plug-in instead of the one they name. The program is the interpreter, so the configuration
# files are found through a per-user settings file; the lines print the first item's ID.
run_python() {
  local dir=$2 plugin=$3
  mkdir -p "$dir/config/Borland"
  example plus-item-demo.py "$1" >"$dir/guide.py"
  sed 's|"/usr/lib/[^"]*/libPlus_item\.so"|"'"$plugin"'"|' "$dir/guide.py" >"$dir/demo.py"
  grep -qF "\"$plugin\"" "$dir/demo.py" || fail "no plug-in path in the guide's Python lines"
  demo_database "$dir" "$4" "$5"
  printf '[DBExpress]\nConnection Registry File=%s\nDriver Registry File=%s\n' \
    "$dir/dbxconnections.ini" "$dir/dbxdrivers.ini" >"$dir/config/Borland/DBExpress.conf"
  show_dialog "A01" env XDG_CONFIG_HOME="$dir/config" python3 "$dir/demo.py"
}

# build_with_cmake GUIDE FOLDER PREFIX_PATH: the guide's host and CMakeLists.txt, built.
build_with_cmake() {
  mkdir -p "$2"
  example plus-item-demo.c "$1" >"$2/plus-item-demo.c"
  example CMakeLists.txt "$1" >"$2/CMakeLists.txt"
  # Strict ISO C: a host developer's warning flags must find nothing to say about the example.
  cmake -S "$2" -B "$2/build" -DCMAKE_PREFIX_PATH="$3" \
    -DCMAKE_C_FLAGS="-std=c99 -Wall -Wextra -pedantic -Werror" >"$2/configure.log" ||
    fail "configuring the example host: $(cat "$2/configure.log")"
  cmake --build "$2/build" >"$2/build.log" || fail "building the example host: $(cat "$2/build.log")"
}

# Embedded Firebird's lock files, no per-user settings file, and the X server of this check.
export FIREBIRD_LOCK=$work/fblock XDG_CONFIG_HOME=$work/no-settings QT_QPA_PLATFORM=xcb
mkdir -p "$FIREBIRD_LOCK" "$XDG_CONFIG_HOME"
DISPLAY=$(bash "$source/scripts/xvfb.sh" start "$xvfb_pid")
export DISPLAY
unset WAYLAND_DISPLAY

case $mode in
install)
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.log"
  plugins=$prefix/lib/$multiarch/plus-item
  for f in "$plugins/libPlus_item.so" "$plugins/libdbxfirebird.so" "$prefix/include/Plus_item.h" \
      "$prefix/bin/plusitem-host" "$prefix/share/plus-item/sql/schema.sql" \
      "$prefix/share/plus-item/sql/live-updates.sql" \
      "$prefix/share/plus-item/sql/demo-data.sql" \
      "$prefix/share/doc/plus-item/examples/dbxconnections.ini" \
      "$prefix/share/doc/plus-item/examples/dbxdrivers.ini" \
      "$prefix/share/doc/plus-item/INTEGRATING.md" \
      "$prefix/lib/$multiarch/cmake/Plus_item/Plus_itemConfig.cmake" \
      "$prefix/lib/$multiarch/cmake/Plus_item/Plus_itemConfigVersion.cmake" \
      "$prefix/lib/$multiarch/pkgconfig/plus-item.pc"; do
    [[ -f $f ]] || fail "not installed: $f"
  done
  for f in "$plugins/libPlus_item.so" "$plugins/libdbxfirebird.so" "$prefix/bin/plusitem-host"; do
    check_binary "$f"
  done

  # The package answers for 0.2 and for no other minor version.
  mkdir -p "$work/versions"
  cat >"$work/versions/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(versions LANGUAGES C)
foreach(v 0.1 0.2 0.2.0 0.3 1.0)
  find_package(Plus_item ${v} CONFIG QUIET)
  message(STATUS "Plus_item ${v}: ${Plus_item_FOUND} ${Plus_item_PLUGIN}")
  unset(Plus_item_FOUND)
  unset(Plus_item_PLUGIN)
  unset(Plus_item_DIR CACHE)
endforeach()
CMAKE
  versions=$(cmake -S "$work/versions" -B "$work/versions/build" -DCMAKE_PREFIX_PATH="$prefix" | grep 'Plus_item ')
  expected="-- Plus_item 0.1: 0 
-- Plus_item 0.2: 1 $plugins/libPlus_item.so
-- Plus_item 0.2.0: 1 $plugins/libPlus_item.so
-- Plus_item 0.3: 0 
-- Plus_item 1.0: 0 "
  [[ $versions == "$expected" ]] || fail "find_package by version:
$versions"

  guide=$prefix/share/doc/plus-item/INTEGRATING.md
  build_with_cmake "$guide" "$work/cmake-host" "$prefix"
  run_host "$work/cmake-host/build/plus-item-demo" "$prefix/share/plus-item/sql" \
    "$prefix/share/doc/plus-item/examples"

  export PKG_CONFIG_PATH=$prefix/lib/$multiarch/pkgconfig
  [[ $(pkg-config --modversion plus-item) == "$version" ]] || fail "pkg-config version"
  [[ $(pkg-config --variable=plugin plus-item) == "$plugins/libPlus_item.so" ]] ||
    fail "pkg-config plugin: $(pkg-config --variable=plugin plus-item)"
  mkdir -p "$work/pc-host"
  example plus-item-demo.c "$guide" >"$work/pc-host/plus-item-demo.c"
  example build-with-pkg-config.sh "$guide" >"$work/pc-host/build.sh"
  (cd "$work/pc-host" && bash -e build.sh) || fail "building the example host with pkg-config"
  run_host "$work/pc-host/plus-item-demo" "$prefix/share/plus-item/sql" \
    "$prefix/share/doc/plus-item/examples"
  run_python "$guide" "$work/python-host" "$plugins/libPlus_item.so" "$prefix/share/plus-item/sql" \
    "$prefix/share/doc/plus-item/examples"
  ;;
deb)
  (cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log") ||
    fail "cpack: $(cat "$work/cpack.log")"
  deb=$work/cpack/plus-item_${version}_$(dpkg --print-architecture).deb
  [[ -f $deb ]] || fail "no $deb: $(ls "$work/cpack")"

  listing=$(dpkg-deb -c "$deb")
  for f in "lib/$multiarch/plus-item/libPlus_item.so" "lib/$multiarch/plus-item/libdbxfirebird.so" \
      include/Plus_item.h bin/plusitem-host share/plus-item/sql/schema.sql \
      share/plus-item/sql/demo-data.sql share/doc/plus-item/examples/dbxconnections.ini \
      share/doc/plus-item/examples/dbxdrivers.ini share/doc/plus-item/copyright \
      share/doc/plus-item/changelog.gz share/doc/plus-item/INTEGRATING.md \
      share/man/man1/plusitem-host.1.gz "lib/$multiarch/cmake/Plus_item/Plus_itemConfig.cmake" \
      "lib/$multiarch/cmake/Plus_item/Plus_itemConfigVersion.cmake" \
      "lib/$multiarch/pkgconfig/plus-item.pc"; do
    grep -q " \./usr/$f\$" <<<"$listing" || fail "not in the package: /usr/$f"
  done
  if awk '{print $6}' <<<"$listing" | grep -v '^\./usr/\|^\./$'; then fail "files outside /usr"; fi
  if awk '{print $2}' <<<"$listing" | grep -v '^root/root$'; then fail "files not owned by root"; fi
  depends=$(dpkg-deb -f "$deb" Depends)
  for d in libc6 libqt6widgets6 libfbclient2 qt6-qpa-plugins fonts-noto-cjk; do
    grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
  done

  root=$work/unpacked
  dpkg-deb -x "$deb" "$root"
  for f in "$root/usr/lib/$multiarch/plus-item/"*.so "$root/usr/bin/plusitem-host"; do
    check_binary "$f"
  done
  grep -qx 'prefix=/usr' "$root/usr/lib/$multiarch/pkgconfig/plus-item.pc" ||
    fail "plus-item.pc is not for /usr"
  build_with_cmake "$root/usr/share/doc/plus-item/INTEGRATING.md" "$work/deb-host" "$root/usr"
  run_host "$work/deb-host/build/plus-item-demo" "$root/usr/share/plus-item/sql" \
    "$root/usr/share/doc/plus-item/examples"
  run_python "$root/usr/share/doc/plus-item/INTEGRATING.md" "$work/python-host" \
    "$root/usr/lib/$multiarch/plus-item/libPlus_item.so" "$root/usr/share/plus-item/sql" \
    "$root/usr/share/doc/plus-item/examples"

  # With the informational tags: the hardening ones (no fortified functions, no immediate
  # binding, ...) are only those.
  verdict=$(lintian -I --tag-display-limit 0 "$deb" 2>&1) || true
  echo "lintian:"
  echo "${verdict:-(nothing to report)}"
  if grep -q '^E: ' <<<"$verdict"; then fail "lintian reports errors"; fi
  hardening=$(grep -E '^[A-Z]: [^:]+: hardening-' <<<"$verdict") || true
  # glibc's fortified functions need the optimiser and are off with the sanitizers (see
  # cmake/CompilerOptions.cmake): a package from such a build is for testing only.
  cache=$build/CMakeCache.txt
  if grep -qiE '^PLUSITEM_(ASAN|FUZZ):BOOL=(ON|TRUE|YES|1)$' "$cache" ||
      ! grep -qE '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)$' "$cache"; then
    hardening=$(grep -v ': hardening-no-fortify-functions ' <<<"$hardening") || true
  fi
  [[ -z $hardening ]] || fail "binaries not hardened:
$hardening"
  ;;
*) fail "unknown mode $mode" ;;
esac
# The X server first: its pid file is in the work folder.
bash "$source/scripts/xvfb.sh" stop "$xvfb_pid"
rm -rf "$work"
echo "ok"
