#!/usr/bin/env bash
# One entry point for a fresh machine: installs what the build needs, builds, and runs a job.
#   ./kelvo.sh main   set up, build, render the demo through every built plug-in
#   ./kelvo.sh test   set up, build, run every test
#   ./kelvo.sh install [PREFIX]   set up, build, install every plug-in: into ~/.vst3 and ~/.lv2, or with a
#                     PREFIX into PREFIX/lib/vst3, PREFIX/lib/lv2 and the Standalone programs into PREFIX/bin
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
build=${KELVO_BUILD_DIR:-$root/build}
cache=${KELVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvo}

packages=(build-essential cmake ninja-build pkg-config patch
  juce-modules-source libgtest-dev libbenchmark-dev libhwy-dev
  libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libxdamage-dev
  libfreetype-dev libfontconfig1-dev libgl-dev xvfb xauth)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm fetches the fonts; a machine may already have Node.js from elsewhere than Debian.
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get install -y -q "${missing[@]}" || { as_root apt-get update -q && as_root apt-get install -y -q "${missing[@]}"; }
}

build_all() {
  install_packages
  "$root/tools/fetch-fonts.sh" "$cache/fonts"
  # Configure once: the build reconfigures itself when a CMake file changes, and a needless configure would
  # make the framework regenerate and recompile every embedded resource.
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_FONT_DIR="$cache/fonts"
  fi
  cmake --build "$build" -j "$(nproc)"
}

case "${1:-}" in
  main)
    build_all
    "$root/tools/main-job.sh" "$build"
    ;;
  test)
    build_all
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
  install)
    build_all
    cmake --install "$build" --prefix "${2:-$HOME}"
    ;;
  *)
    echo "usage: $0 main|test|install [PREFIX]" >&2
    exit 2
    ;;
esac
