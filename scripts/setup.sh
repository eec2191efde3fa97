#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-multimedia-dev libgl-dev
  libsqlite3-dev libgtest-dev libgmock-dev libxlsxwriter-dev unzip poppler-utils
  fonts-dejavu-core fonts-liberation qt6-translations-l10n
  qt6-svg-dev libemf2svg-dev libwmf-dev libxcb1-dev
  xvfb xauth openbox xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
