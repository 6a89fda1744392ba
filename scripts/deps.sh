#!/usr/bin/env bash
# Installs the Debian packages that Quillon needs and are missing (tested on
# Debian 12 and 13). Names are the release's default versions (clang, its
# runtime, llvm), so a new release needs no list of its own.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools libgl-dev
  libicu-dev libbenchmark-dev libxcb1-dev libfontconfig-dev
  # bench_colortags measures against QScintilla's HTML lexer
  libqscintilla2-qt6-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk qt6-translations-l10n
  xvfb xauth xdotool x11-utils
  desktop-file-utils appstream
  # typing tests under real desktops (scripts/desktop-tests.sh), Japanese input
  mutter xwayland weston qt6-wayland dbus-daemon fcitx5 fcitx5-frontend-qt6 fcitx5-anthy ibus ibus-anthy
  # what a screen reader reads of the program, asked over the accessibility bus
  at-spi2-core libglib2.0-bin
  # what the screen shows, for the lists' placement
  imagemagick
  # the checked build and the fuzz targets (scripts/build-checked.sh); llvm
  # brings llvm-symbolizer, without which sanitizer reports name no functions
  clang libclang-rt-dev llvm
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
# A release that lacks a name is told in one line, before apt tries anything.
unknown=()
for p in "${missing[@]}"; do
  candidate=$(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ {print $2}')
  [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || unknown+=("$p")
done
if [ ${#unknown[@]} -gt 0 ]; then
  release=$( . /etc/os-release 2>/dev/null; echo "${PRETTY_NAME:-this system}")
  echo "deps.sh: $release has no package ${unknown[*]} (tried: ${missing[*]}); Quillon is tested on Debian 12 and 13." >&2
  exit 1
fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
