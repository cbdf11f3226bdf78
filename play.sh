#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it. Arguments go to ragyard.
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
ragyard_install_deps
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DRAGYARD_BENCH=OFF > build-release.log 2>&1 || { cat build-release.log; exit 1; }
cmake --build build/release --target ragyard -j"$(nproc)" >> build-release.log 2>&1 || { tail -n 60 build-release.log; exit 1; }
exec ./build/release/ragyard "$@"
