#!/usr/bin/env bash
# Installs what the build, the tests and the tool need on Debian 12, when missing.
set -euo pipefail
pkgs=(qt6-base-dev cmake ninja-build g++ libbenchmark-dev xvfb xauth imagemagick libgl-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
