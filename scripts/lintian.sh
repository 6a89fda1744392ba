#!/usr/bin/env bash
# Checks the Debian package made by scripts/deb.sh with Debian's own checker:
# prints lintian's whole answer (errors, warnings and the informational
# tags) and fails when it has an error or a warning. Installs lintian when
# it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v lintian >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends lintian
fi
shopt -s nullglob
debs=(build/quillon_*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "lintian.sh: no build/quillon_*.deb (bash scripts/deb.sh makes it)" >&2; exit 1; }
status=0
for deb in "${debs[@]}"; do
  echo "lintian.sh: $(lintian --version) on $deb"
  # Exit status 2 means tags were found; whether they count is decided from
  # the output, so that lintian's own failure is told apart from findings.
  set +e
  out=$(lintian --display-info --fail-on none "$deb" 2>&1)
  rc=$?
  set -e
  # Lintian warns that it runs as root; that is no finding about the package.
  out=$(printf '%s\n' "$out" | grep -v '^running with root privileges is not recommended!$' || true)
  [ -z "$out" ] || printf '%s\n' "$out"
  if [ "$rc" -ne 0 ]; then
    echo "lintian.sh: lintian failed (exit $rc) on $deb" >&2
    status=1
  elif printf '%s\n' "$out" | grep -q '^[EW]: '; then
    echo "lintian.sh: $deb has lintian errors or warnings" >&2
    status=1
  else
    echo "lintian.sh: $deb: no errors or warnings"
  fi
done
exit $status
