#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orlix need.
# Does nothing when they are all present; refreshes the package lists only
# when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-svg-dev libqt6opengl6-dev libgl-dev
  libgtest-dev googletest
  libpoppler-qt6-dev
  libboost-dev
  libshp-dev
  # XInput 2 through xcb: input seen while the GUI thread is busy.
  libxcb-xinput-dev
  # What the tests run besides the program: ezdxf reads what it saved and
  # draws the reference pictures; numpy, scipy and PIL compare pictures;
  # poppler and Ghostscript read its PDF and PostScript; Xvfb, xdotool and
  # ImageMagick give the scenarios a screen, input and screenshots;
  # dbus-daemon and gdbus (libglib2.0-bin) a session bus and a client on it;
  # ss (iproute2) lists sockets; setpriv and taskset come with util-linux.
  python3 python3-ezdxf python3-matplotlib python3-numpy python3-scipy python3-pil poppler-utils ghostscript
  xvfb xauth xdotool imagemagick python3-pytest python3-xlib
  dbus libglib2.0-bin python3-dbus python3-gi iproute2 util-linux
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
