#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the gallery need.
# Asks dpkg first, so a second run does nothing and costs well under a second.
set -euo pipefail
packages=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libcairo2-dev libfontconfig-dev libfreetype-dev libpng-dev zlib1g-dev libxml2-dev libsdl2-dev
    fonts-dejavu-core fonts-liberation2 fonts-crosextra-carlito
    xvfb xdotool x11-apps x11-utils imagemagick
    clang unicode-data
)
missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
