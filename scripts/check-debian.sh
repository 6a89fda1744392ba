#!/usr/bin/env bash
# Usage: scripts/check-debian.sh RELEASE [run] [test] [quick] [deb] [COMMAND...]
#   (RELEASE: 12 or 13; as root)
#
# Makes a clean Debian system of that release with debootstrap, clones this
# repository's committed HEAD into it and runs the README's two commands there
# as a new user would (as root), printing the result of each: "run" is
# scripts/run.sh, "test" scripts/test.sh, the default both; "quick" the test
# command's build and its logic, widget and X tests only; "deb" builds the
# Debian package and installs it in a second clean system, where it must
# answer --version and show a page; lintian checks the package in the
# building system and fails on an error or a warning. Any other COMMAND
# is a shell line run from the clone, for example
#   scripts/check-debian.sh 13 'bash scripts/deps.sh && bash scripts/build.sh'
#
# The cache (QUILLON_DEBIAN_CACHE, default build/debian-RELEASE) keeps the
# debootstrap result as a tarball, the downloaded packages and a compiler cache;
# every run starts from a fresh copy of the tarball, so no state of an earlier
# run leaks into the next except those two caches. Set QUILLON_DEBIAN_CACHE to
# a folder outside the clone where clones are thrown away (CI).
# QUILLON_CHECK_REUSE=1 runs in the last run's system instead, its build kept,
# the clone brought to HEAD: quicker when working on a fault, but not clean.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

case "${1:-}" in
  12) codename=bookworm ;;
  13) codename=trixie ;;
  *) echo "usage: $0 12|13 [COMMAND...]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "check-debian: needs root (debootstrap, chroot and mounts)." >&2
  exit 2
fi
# The mounts live in a mount namespace of our own: they go with it, even when
# the script is killed, and nothing that walks the build folder meets them.
if [ -z "${QUILLON_CHECK_NAMESPACE:-}" ]; then
  QUILLON_CHECK_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
release=$1
shift
# run.sh builds and then starts Quillon, which runs until the user ends it:
# it passes when Quillon has shown a window and is still running 20 s later.
run_check='bash scripts/run.sh & p=$!
while kill -0 $p 2>/dev/null; do
  if [ "$(readlink /proc/$p/exe)" = "$PWD/build/program/Quillon" ]; then
    sleep 20
    w=$(xdotool search --onlyvisible --pid $p 2>/dev/null | head -n1)
    if kill -0 $p 2>/dev/null && [ -n "$w" ]; then
      echo "check-debian: Quillon shows \"$(xdotool getwindowname $w)\" and runs; ending it."
      kill $p; wait $p; exit 0
    fi
  fi
  sleep 2
done
wait $p; echo "check-debian: run.sh ended by itself (exit $?)."; exit 1'
# What fits beside the full tests of the other release in one CI run: the
# test command without the desktop sessions and the checked build.
quick_check='bash scripts/check-layers.sh && bash scripts/deps.sh && bash scripts/build.sh &&
QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j2 -LE desktop'
[ $# -gt 0 ] || set -- run test
commands=()
labels=()
for c in "$@"; do
  case "$c" in
    run) commands+=("$run_check"); labels+=("bash scripts/run.sh") ;;
    test) commands+=("bash scripts/test.sh"); labels+=("bash scripts/test.sh") ;;
    quick) commands+=("$quick_check"); labels+=("build, logic, widget and X tests") ;;
    deb) commands+=("bash scripts/deb.sh" "bash scripts/lintian.sh" install)
         labels+=("bash scripts/deb.sh" "lintian on the package" "apt install ./quillon_*.deb in a clean system") ;;
    *) commands+=("$c"); labels+=("$c") ;;
  esac
done

cache=${QUILLON_DEBIAN_CACHE:-$repo/build/debian-$release}
mkdir -p "$cache/archives/partial" "$cache/ccache" "$cache/logs"
cache=$(cd "$cache" && pwd)
root=$cache/root
base=$cache/base-$codename.tar

# The mirror is the one the machine's own apt sources name for Debian.
sources_uri() { # $1: suite; prints the first deb URI serving it
  local deb822 oneline
  deb822=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  oneline=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
  {
    printf '%s\n' "$deb822" | awk -v s="$1" 'BEGIN{RS=""; IGNORECASE=1}
      { u=""; ok=0; t=0
        n=split($0, l, "\n")
        for (i=1;i<=n;i++) {
          if (l[i] ~ /^Types:/ && l[i] ~ /[ \t]deb([ \t]|$)/) t=1
          if (l[i] ~ /^URIs:/) { split(l[i], w, /[ \t]+/); u=w[2] }
          if (l[i] ~ /^Suites:/) { m=split(l[i], w, /[ \t]+/); for (j=2;j<=m;j++) if (w[j]==s) ok=1 }
          if (l[i] ~ /^Enabled:[ \t]*no/) t=0
        }
        if (t && ok && u!="") print u }'
    printf '%s\n' "$oneline" | awk -v s="$1" '$1=="deb" { sub(/ \[[^]]*\]/, ""); if ($3==s) print $2 }'
  } | head -n1
}
. /etc/os-release
host=${VERSION_CODENAME:-}
mirror=$(sources_uri "$host")
mirror=${mirror:-http://deb.debian.org/debian}
security=$(sources_uri "$host-security")
security=${security:-${mirror%/debian}/debian-security}

mounted=()
xserver=
unmount_all() {
  local i
  for ((i=${#mounted[@]}-1; i>=0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
  [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
  xserver=
}
trap unmount_all EXIT
mount_in() { # type-or-bind source target
  mkdir -p "$3"
  if [ "$1" = bind ]; then mount --bind "$2" "$3"; else mount -t "$1" "$2" "$3"; fi
  mounted+=("$3")
}
remove_root() { # dir
  # Never delete through a mount.
  if [ -d "$1" ]; then
    if findmnt -rn -o TARGET | grep -q "^$1/"; then
      echo "check-debian: $1 still has mounts; not removing it." >&2
      exit 1
    fi
    rm -rf --one-file-system "$1"
  fi
}

stamp() { date +%s; }
took() { local s=$(( $(stamp) - $1 )); printf '%dm%02ds' $((s/60)) $((s%60)); }

if [ ! -s "$base" ]; then
  command -v debootstrap >/dev/null || {
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
  }
  t=$(stamp)
  remove_root "$root"
  echo "check-debian: debootstrap $codename from $mirror"
  # ccache only speeds up reruns; build.sh uses it when installed. Everything
  # else comes from the README's commands.
  debootstrap --variant=minbase --include=ca-certificates,ccache "$codename" "$root" "$mirror" \
    >"$cache/logs/debootstrap.log" 2>&1 || { tail -n 20 "$cache/logs/debootstrap.log"; exit 1; }
  rm -f "$root"/var/cache/apt/archives/*.deb
  tar -C "$root" -cf "$base.part" . && mv "$base.part" "$base"
  echo "check-debian: base system made in $(took "$t")"
fi

# A fresh system from the base, with the release's sources.
fresh_root() { # dir
  remove_root "$1"
  mkdir -p "$1"
  tar -C "$1" -xf "$base"
  cat >"$1/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  rm -f "$1/etc/apt/sources.list"
  cp /etc/resolv.conf "$1/etc/resolv.conf" 2>/dev/null || true
  mount_all "$1"
}
mount_all() { # dir: the kernel's file systems and the caches
  mount_in proc proc "$1/proc"
  mount_in sysfs sysfs "$1/sys"
  mount_in devpts devpts "$1/dev/pts"
  mount_in tmpfs tmpfs "$1/dev/shm"
  # The host's /tmp, because X servers choose a free display number by the
  # lock files there, and the abstract X sockets are shared with the host
  # anyway: a private /tmp would let xvfb-run in here take a display the
  # host uses.
  mount_in bind /tmp "$1/tmp"
  mount_in bind "$cache/archives" "$1/var/cache/apt/archives"
  mount_in bind "$cache/ccache" "$1/var/cache/quillon-ccache"
}
in_root() { # dir command...: as root, in a login's environment
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CCACHE_DIR=/var/cache/quillon-ccache CCACHE_MAXSIZE=5G DISPLAY=":$display" \
    ${QUILLON_CHECK_ENV:-} "$@"
}

# The package made by deb.sh, installed in another clean system: its version
# answer, and a page opened on the X server.
install_check() {
  local clean=$cache/clean debs
  debs=("$root"/root/quillon/build/quillon_*.deb)
  [ -f "${debs[0]}" ] || { echo "check-debian: no build/quillon_*.deb"; return 1; }
  fresh_root "$clean"
  cp "${debs[@]}" "$clean/root/"
  printf '<HTML><HEAD><TITLE>check</TITLE></HEAD><BODY><P>\x93\xfa\x96\x7b\x8c\xea</P></BODY></HTML>\r\n' >"$clean/root/page.htm"
  in_root "$clean" bash -c 'cd /root && apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./quillon_*.deb >/dev/null && quillon --version' || return 1
  in_root "$clean" quillon /root/page.htm &
  # The function runs in a subshell of its own: the program is found by
  # its window, on this run's own X server.
  local pid=$! w= q=
  for _ in $(seq 60); do
    w=$(DISPLAY=":$display" xdotool search --onlyvisible --name '^Quillon Pad' 2>/dev/null | head -n1)
    [ -n "$w" ] || ! kill -0 "$pid" 2>/dev/null || { sleep 1; continue; }
    break
  done
  [ -z "$w" ] || q=$(DISPLAY=":$display" xdotool getwindowpid "$w" 2>/dev/null || true)
  if [ -n "$q" ] && sleep 10 && kill -0 "$q" 2>/dev/null; then
    echo "check-debian: the installed quillon shows \"$(DISPLAY=":$display" xdotool getwindowname "$w")\" and runs; ending it."
    kill "$q"
    wait "$pid" || true
    return 0
  fi
  echo "check-debian: the installed quillon showed no window (or ended)."
  [ -z "$q" ] || kill "$q" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid"
  return 1
}

if [ -n "${QUILLON_CHECK_REUSE:-}" ] && [ -d "$root/root/quillon/.git" ]; then
  # For working on a fault: the last run's system and build, brought to the
  # repository's HEAD. Not a clean system.
  mount_all "$root"
  git -C "$root/root/quillon" fetch -q "$repo" HEAD
  git -C "$root/root/quillon" reset -q --hard FETCH_HEAD
else
  fresh_root "$root"
  git clone -q "$repo" "$root/root/quillon"
fi
echo "check-debian: Debian $release ($codename), $(git -C "$root/root/quillon" log -1 --format='%h %s' | cut -c1-70)"

# The user's desktop, for run.sh: an X server of the host, reached through /tmp.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xdotool
}
rm -f "$cache/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$cache/display" 2>/dev/null &
xserver=$!
for _ in $(seq 50); do [ -s "$cache/display" ] && break; sleep 0.2; done
display=$(cat "$cache/display")
results=()
status=0
for n in "${!commands[@]}"; do
  c=${commands[n]}
  log=$cache/logs/$((n+1)).log
  echo "check-debian: >>> ${labels[n]}"
  t=$(stamp)
  set +e
  if [ "$c" = install ]; then
    install_check </dev/null 2>&1 | tee "$log"
  else
    in_root "$root" bash -c "cd /root/quillon || exit 1; $c" </dev/null 2>&1 | tee "$log"
  fi
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" -eq 0 ]; then r=passed; else r="FAILED (exit $rc)"; status=1; fi
  results+=("Debian $release: ${labels[n]}: $r in $(took "$t") (log: $log)")
done
unmount_all
echo
printf 'check-debian: %s\n' "${results[@]}"
exit $status
