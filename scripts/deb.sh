#!/usr/bin/env bash
# Builds the Debian package build/quillon_<version>_<arch>.deb (installs what
# is missing first; dpkg-shlibdeps from dpkg-dev computes the dependencies,
# with file(1) finding the binaries).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# CPack finds the programs' libraries with file(1), which a minimal system
# lacks.
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v file >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev file
fi
bash scripts/build.sh
cd build
cpack -G DEB
