#!/usr/bin/env bash
# Runs the tests labelled desktop (keys typed from outside the program) on the
# desktops people use, each on its own X server (Xvfb), one after another:
#   mutter   GNOME's window manager, X11 (mutter --x11)
#   mutter-wayland
#            mutter as a Wayland compositor, nested in the X server's
#            window as weston is; Quillon runs as a native Wayland client
#   mutter-xwayland
#            the same, Quillon on X11 through mutter's Xwayland, as it runs
#            on GNOME's Wayland desktop
#   weston   a Wayland compositor (its X11 back end inside Xvfb, so that
#            xdotool's keys reach its seat); Quillon runs as a native
#            Wayland client there
#   kwin     KDE's kwin_x11, when installed
#   xfwm4    Xfce's window manager, when installed
#   fcitx5   mutter with the fcitx5 input method (its Anthy engine), through
#            which every key goes
#   ibus     mutter with IBus, GNOME's input method, its Anthy engine in its
#            Latin mode, through which every key goes
#   bare     an X server without a window manager
# Each environment has an X server of its own, so that nothing one leaves
# behind (a process, a held key, the bus it started) meets the next, nor the
# X tests of the ordinary run.
# Usage: scripts/desktop-tests.sh [build-folder] [environment ...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--inside" ]; then
  # Inside xvfb-run: start the environment, run ctest in it, stop it.
  envname=$2 build=$3
  pids=()
  cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
  trap cleanup EXIT
  wait_for() {   # what, seconds, command...
    local what=$1 secs=$2; shift 2
    for _ in $(seq $((secs * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "desktop-tests: $what did not start" >&2
    return 1
  }
  # A compositor's runtime folder and the name of its socket there.
  wayland_runtime() {
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    export XDG_RUNTIME_DIR=$runtime
    socket=quillon-test-$$
  }
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
  log=$(mktemp)
  case "$envname" in
    bare) ;;
    mutter)
      LIBGL_ALWAYS_SOFTWARE=1 mutter --x11 --replace --sm-disable >"$log" 2>&1 &
      pids+=($!)
      wait_for mutter 30 wm_running || { cat "$log"; exit 1; } ;;
    kwin)
      LIBGL_ALWAYS_SOFTWARE=1 kwin_x11 --replace >"$log" 2>&1 &
      pids+=($!)
      wait_for kwin_x11 30 wm_running || { cat "$log"; exit 1; } ;;
    fcitx5)
      LIBGL_ALWAYS_SOFTWARE=1 mutter --x11 --replace --sm-disable >"$log" 2>&1 &
      pids+=($!)
      wait_for mutter 30 wm_running || { cat "$log"; exit 1; }
      fcitx_config=$(mktemp -d)
      mkdir -p "$fcitx_config/fcitx5"
      printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' 'DefaultIM=anthy' '' \
        '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' '' '[Groups/0/Items/1]' 'Name=anthy' 'Layout=' '' \
        '[GroupOrder]' '0=Default' >"$fcitx_config/fcitx5/profile"
      XDG_CONFIG_HOME=$fcitx_config fcitx5 -d --replace >>"$log" 2>&1
      wait_for fcitx5 30 fcitx5-remote || { cat "$log"; exit 1; }
      export QT_IM_MODULE=fcitx ;;
    ibus)
      LIBGL_ALWAYS_SOFTWARE=1 mutter --x11 --replace --sm-disable >"$log" 2>&1 &
      pids+=($!)
      wait_for mutter 30 wm_running || { cat "$log"; exit 1; }
      # The daemon of this X display, found through the address it writes
      # for the display. Anthy's engine is a Python program, for the
      # system's Python.
      PATH=/usr/bin:$PATH ibus-daemon --replace --panel=disable --emoji-extension=disable \
        --cache=refresh >>"$log" 2>&1 &
      pids+=($!)
      wait_for ibus-daemon 30 ibus list-engine || { cat "$log"; exit 1; }
      # "ibus engine NAME" exits with 1 even when it has switched: ask.
      ibus_anthy() { ibus engine anthy; [ "$(ibus engine)" = anthy ]; }
      wait_for "IBus's Anthy engine" 30 ibus_anthy || { cat "$log"; exit 1; }
      export QT_IM_MODULE=ibus ;;
    mutter-wayland)
      wayland_runtime
      MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1000 LIBGL_ALWAYS_SOFTWARE=1 mutter --wayland --nested --no-x11 --wayland-display="$socket" >"$log" 2>&1 &
      pids+=($!)
      wait_for mutter 30 test -S "$runtime/$socket" || { cat "$log"; exit 1; }
      # The X server's keys go where the pointer is: into mutter's window.
      xdotool mousemove 400 300
      export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland ;;
    mutter-xwayland)
      # As on GNOME's Wayland desktop, where Quillon chooses X11: an X11
      # client of mutter's Xwayland, the keys still typed into mutter's
      # window on the outer X server.
      wayland_runtime
      MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1000 LIBGL_ALWAYS_SOFTWARE=1 mutter --wayland --nested --wayland-display="$socket" -- \
        sh -c 'echo "$DISPLAY $XAUTHORITY" >"$0"; while kill -0 "$PPID" 2>/dev/null; do sleep 1; done' "$runtime/display" \
        >"$log" 2>&1 &
      pids+=($!)
      wait_for mutter 30 test -s "$runtime/display" || { cat "$log"; exit 1; }
      xdotool mousemove 400 300
      read -r xwayland xauthority <"$runtime/display"
      # One authority file for both X servers.
      [ -z "$xauthority" ] || xauth -f "$XAUTHORITY" merge "$xauthority"
      export QUILLON_TEST_KEYS_DISPLAY=$DISPLAY DISPLAY=$xwayland WAYLAND_DISPLAY=$socket \
        XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=xcb ;;
    xfwm4)
      xfwm4 --replace --compositor=off >"$log" 2>&1 &
      pids+=($!)
      wait_for xfwm4 30 wm_running || { cat "$log"; exit 1; } ;;
    weston)
      wayland_runtime
      # No on-screen keyboard: weston's own would cover the lists at the
      # bottom of its output, where the tests look at them.
      printf '%s\n' '[input-method]' 'path=/bin/true' >"$runtime/weston.ini"
      weston --backend=x11-backend.so --width=1280 --height=1000 --socket="$socket" \
        --config="$runtime/weston.ini" --idle-time=0 >"$log" 2>&1 &
      pids+=($!)
      wait_for weston 30 test -S "$runtime/$socket" || { cat "$log"; exit 1; }
      # The X server's keys go where the pointer is: into weston's window.
      xdotool mousemove 640 500
      export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland ;;
    *)
      echo "desktop-tests: unknown environment $envname" >&2
      exit 2 ;;
  esac
  # Screen readers' view of the lists, where the session has AT-SPI.
  if [ -x /usr/libexec/at-spi-bus-launcher ]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    pids+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  fi
  echo "== desktop tests under $envname"
  rc=0
  # DESKTOP_COMMAND: another command to run in the session (a benchmark).
  if [ -n "${DESKTOP_COMMAND:-}" ]; then
    bash -c "$DESKTOP_COMMAND" || rc=$?
  else
    ctest --test-dir "$build" -L desktop --output-on-failure || rc=$?
  fi
  [ "$rc" -eq 0 ] || { echo "-- $envname log:"; tail -20 "$log"; }
  rm -f "$log"
  exit "$rc"
fi

build=${1:-build}
shift || true
envs=("$@")
if [ ${#envs[@]} -eq 0 ]; then
  envs=(bare mutter mutter-wayland weston)
  command -v Xwayland >/dev/null && envs+=(mutter-xwayland)
  command -v fcitx5 >/dev/null && [ -d /usr/share/fcitx5/inputmethod ] && ls /usr/share/fcitx5/inputmethod/anthy.conf >/dev/null 2>&1 && envs+=(fcitx5)
  command -v ibus-daemon >/dev/null && [ -f /usr/share/ibus/component/anthy.xml ] && envs+=(ibus)
  command -v kwin_x11 >/dev/null && envs+=(kwin)
  command -v xfwm4 >/dev/null && envs+=(xfwm4)
fi
export QTWEBENGINE_DISABLE_SANDBOX=1
failed=()
for e in "${envs[@]}"; do
  # One session bus for the environment and the tests (the input method
  # talks to the program over it).
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash "$0" --inside "$e" "$build" || failed+=("$e")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "desktop tests failed under: ${failed[*]}" >&2
  exit 1
fi
echo "desktop tests passed under: ${envs[*]}"
