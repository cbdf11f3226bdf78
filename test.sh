#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs every test, once in a
# plain build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
ragyard_install_deps
jobs="$(nproc)"
mkdir -p build
run_suite() {
  local dir="$1"; shift
  local log="$dir.build.log"
  echo "== $dir"
  if ! { cmake -S . -B "$dir" -DRAGYARD_WERROR=ON "$@" && cmake --build "$dir" -j"$jobs"; } > "$log" 2>&1; then
    grep -E -A8 'error|Error' "$log" | head -n 120 || tail -n 80 "$log"
    echo "build failed: $dir (full log in $log)"
    return 1
  fi
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300)
}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DRAGYARD_SANITIZE=ON -DRAGYARD_BENCH=OFF
