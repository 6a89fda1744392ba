#!/usr/bin/env bash
# Installs the Debian 12 packages that Quillon needs and are missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools libgl-dev
  libicu-dev libbenchmark-dev libxcb1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk qt6-translations-l10n
  xvfb xauth xdotool x11-utils
  desktop-file-utils appstream
  # typing tests under real desktops (scripts/desktop-tests.sh), Japanese input
  mutter weston qt6-wayland dbus-daemon fcitx5 fcitx5-frontend-qt6 fcitx5-anthy
  # the checked build and the fuzz targets (scripts/build-checked.sh)
  clang libclang-rt-14-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
