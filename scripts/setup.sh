#!/usr/bin/env bash
# Installs the Debian packages the program, its tools and its tests need (only those missing).
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config
  libirrlicht-dev zlib1g-dev libdeflate-dev libfreetype-dev libx11-dev libgl-dev libssl-dev
  libgtest-dev googletest
  fonts-dejavu-core fonts-dejavu-extra fonts-font-awesome
  xvfb xauth x11-apps imagemagick xdotool libgl1-mesa-dri poppler-utils
  snmpd snmp fping iproute2 iputils-ping procps
  clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils libxml2-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
  libglib2.0-bin man-db bsdextrautils
  chromium
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
