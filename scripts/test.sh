#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Widget tests use the
# offscreen platform; tests labelled x11 need the X server that xvfb-run gives.
# Then the checked build (build-asan/) runs the logic and widget tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target
# for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
# Includes point down the layers: checked first, as it needs nothing built.
bash scripts/check-layers.sh
bash scripts/deps.sh
bash scripts/build.sh
export QTWEBENGINE_DISABLE_SANDBOX=1
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j2 -LE desktop
# Typing from outside the program: on a bare X server, under real window
# managers and Wayland, each on an X server of its own.
bash scripts/desktop-tests.sh build
bash scripts/build-checked.sh
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-asan --output-on-failure -j2 -L "logic|gui|fuzz"
