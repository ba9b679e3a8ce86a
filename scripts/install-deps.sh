#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing. Idempotent; run as
# root (or through sudo) on Debian 12. With --tests (the test command), also what only the tests
# use.
#
#   bash scripts/install-deps.sh [--tests]
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  clang libclang-rt-14-dev
  dpkg-dev fakeroot file lintian
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
  libxcb1-dev libx11-dev libxtst-dev libgtk-3-dev
  xvfb xauth x11-utils imagemagick
  fonts-noto-cjk fonts-liberation2
  locales iproute2
)
# LibreOffice Calc without a user interface (about 52 packages): a test reads the grid's copy
# with it as a user's spreadsheet does.
# dbus-x11's dbus-launch: what a Qt application without a session bus would start (autolaunch);
# a test makes sure the plug-in never does.
test_packages=(
  libreoffice-calc-nogui
  dbus-x11
)
case ${1:-} in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *)
    echo "usage: install-deps.sh [--tests]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  as_root=()
  if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi
  "${as_root[@]}" apt-get update -qq
  # The Firebird server package asks for a SYSDBA password through debconf; unattended, it makes a
  # random one and keeps it in /etc/firebird/3.0/SYSDBA.password.
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
else
  echo "All packages present."
fi

# A host's own locale is kept through the dialog: a test runs hosts under German number formats.
if [[ ${1:-} == --tests ]] && ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  echo "Generating the locale de_DE.UTF-8"
  as_root=()
  if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi
  "${as_root[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${as_root[@]}" locale-gen >/dev/null
fi
