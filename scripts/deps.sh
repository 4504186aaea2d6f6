#!/usr/bin/env bash
# Installs what building and testing TALVEN needs, from Debian's packages.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev libdxflib-dev xvfb xauth
          libeigen3-dev xdotool imagemagick
          openfoam gmsh python3-meshio  # the grid exports' readers, run by the tests
          # the Python module and its tests
          pybind11-dev python3-dev python3-numpy python3-pytest python3-matplotlib)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
