#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the game need.
# Run as root (or through sudo) on a fresh machine.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential g++ cmake ninja-build pkg-config git ca-certificates ccache \
  clang clang-format libclang-rt-14-dev llvm \
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libboost-graph-dev libglm-dev \
  libsdl2-dev libx11-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0 \
  libopenal-dev libalut-dev libvorbis-dev libvorbisenc2 libogg-dev \
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev \
  libstb-dev zlib1g-dev libfreetype-dev fonts-dejavu-core \
  xvfb xauth xdotool
