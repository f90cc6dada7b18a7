#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Run as root (or through sudo) on a Debian 12 machine; a no-op when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang-format
  clang libclang-rt-dev lld
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
  libmuparser-dev libbenchmark-dev zlib1g-dev
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
