#!/usr/bin/env bash
# Installs the Debian packages the game builds and runs with, when any is missing.
# Sourced by play.sh and test.sh.
RAGYARD_PACKAGES=(g++ cmake make pkg-config ccache libbox2d-dev libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libssl-dev openssl libstb-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-wqy-microhei clang libclang-rt-14-dev)
ragyard_install_deps() {
  local missing=()
  for p in "${RAGYARD_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
