#!/bin/bash
# Installs, as root on Debian 12, whatever the build, the tests and the
# program need and is not there yet. Quick when everything is present.
set -euo pipefail

packages=(
  build-essential cmake git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libmuparser-dev pkg-config
  qt6-base-dev libgl-dev
  fonts-liberation2
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
