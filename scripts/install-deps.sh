#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need; packages already present are
# left alone.
set -euo pipefail
packages=(build-essential cmake pkg-config openssl libssl-dev libcurl4-openssl-dev libgtk-3-dev
          libcpp-httplib-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
          xvfb xauth xdotool x11-apps imagemagick fonts-noto-cjk tinyproxy-bin curl clang)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
