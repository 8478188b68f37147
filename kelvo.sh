#!/usr/bin/env bash
# One entry point for a fresh machine: installs what the build needs, builds, and runs a job.
#   ./kelvo.sh main   set up, build the plug-ins and kelvo-host, render the demo through every built plug-in
#   ./kelvo.sh test   set up, build everything (tests and benchmarks too), run every test
#   ./kelvo.sh install [PREFIX]   set up, build the plug-ins, install every plug-in: into ~/.vst3 and ~/.lv2, or
#                     with a PREFIX into PREFIX/lib/vst3, PREFIX/lib/lv2 and the Standalone programs into PREFIX/bin
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
build=${KELVO_BUILD_DIR:-$root/build}
cache=${KELVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvo}

packages=(build-essential cmake ninja-build pkg-config patch
  juce-modules-source libgtest-dev libbenchmark-dev libhwy-dev liblilv-dev lv2-dev
  libasound2-dev libjack-jackd2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libxdamage-dev
  libfreetype-dev libfontconfig1-dev libgl-dev xvfb xauth)
# For `test` only, without the packages they recommend: the JACK server the Standalone tests run on (it
# recommends a Qt control panel and FireWire drivers).
test_packages=(jackd2)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# sudo drops the environment, so the front end is set on apt's own command line: no package may stop to ask
# (jackd2 asks about real-time priority; its default, no, is taken).
apt_install() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" ||
    { as_root apt-get update -q && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"; }
}

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_packages() {
  local missing
  mapfile -t missing < <(missing_of "${packages[@]}")
  # npm fetches the fonts; a machine may already have Node.js from elsewhere than Debian.
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  apt_install "${missing[@]}"
}

install_test_packages() {
  local missing
  mapfile -t missing < <(missing_of "${test_packages[@]}")
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing for the tests: ${missing[*]}"
  apt_install --no-install-recommends "${missing[@]}"
}

# Sets up and builds the given targets (every target when none is given).
build_targets() {
  install_packages
  "$root/tools/fetch-fonts.sh" "$cache/fonts"
  # Configure once: the build reconfigures itself when a CMake file changes, and a needless configure would
  # make the framework regenerate and recompile every embedded resource.
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_FONT_DIR="$cache/fonts"
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$build" -j "$(nproc)" --target "$@"
  else
    cmake --build "$build" -j "$(nproc)"
  fi
}

case "${1:-}" in
  main)
    build_targets kelvo_products
    "$root/tools/main-job.sh" "$build"
    ;;
  test)
    install_test_packages
    build_targets
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
  install)
    build_targets kelvo_products
    cmake --install "$build" --prefix "${2:-$HOME}"
    ;;
  *)
    echo "usage: $0 main|test|install [PREFIX]" >&2
    exit 2
    ;;
esac
