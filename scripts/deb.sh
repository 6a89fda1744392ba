#!/usr/bin/env bash
# Builds the Debian package build/quillon_<version>_<arch>.deb (installs what
# is missing first; dpkg-shlibdeps from dpkg-dev computes the dependencies).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if ! command -v dpkg-shlibdeps >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev
fi
bash scripts/build.sh
cd build
cpack -G DEB
