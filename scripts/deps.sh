#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if missing.
set -euo pipefail
# clang and its runtimes (libclang-rt-dev holds libFuzzer) and python3 serve
# the fuzzing of scripts/fuzz.sh.
pkgs=(cmake ninja-build g++ libgtest-dev googletest gnuplot-nox libx11-dev xvfb xdotool imagemagick xfonts-base
      clang libclang-rt-dev python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
