#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs every test, once in a
# plain build and once under AddressSanitizer and UndefinedBehaviorSanitizer; then runs each fuzz
# target for a short while from its seed corpus of real files.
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

# Fuzz targets (clang, libFuzzer, the sanitizers): a short run each. New inputs go to a working
# corpus under build/, so the committed seeds stay as they are; a crash leaves its input in
# build/fuzz/ and fails the run.
fuzz_seconds="${RAGYARD_FUZZ_SECONDS:-15}"
echo "== build/fuzz"
if ! { CC=clang CXX=clang++ cmake -S . -B build/fuzz -DRAGYARD_FUZZ=ON -DRAGYARD_WERROR=ON \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build/fuzz -j"$jobs"; } > build/fuzz.build.log 2>&1; then
  grep -E -A8 'error|Error' build/fuzz.build.log | head -n 120 || tail -n 80 build/fuzz.build.log
  echo "build failed: build/fuzz (full log in build/fuzz.build.log)"
  exit 1
fi
for seeds in fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  work="build/fuzz/corpus-$name"
  mkdir -p "$work"
  echo "fuzzing $name for ${fuzz_seconds} s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/ragyard_fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=60 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" "$work" "$seeds" \
    > "build/fuzz/$name.log" 2>&1 || { tail -n 60 "build/fuzz/$name.log"; echo "fuzz target $name failed"; exit 1; }
  grep -E '^stat::number_of_executed_units' "build/fuzz/$name.log" || true
done
