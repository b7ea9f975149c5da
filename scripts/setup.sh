#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orlix need.
# Does nothing when they are all present; refreshes the package lists only
# when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-svg-dev libqt6opengl6-dev libgl-dev
  libgtest-dev googletest
  libpoppler-qt6-dev
  libboost-dev
  libshp-dev
  python3 python3-ezdxf python3-matplotlib poppler-utils
  xvfb xauth xdotool imagemagick python3-pytest python3-xlib
  dbus python3-dbus python3-gi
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
