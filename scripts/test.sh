#!/bin/bash
# Installs what is missing, builds, and runs every test:
#   1. the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer),
#   2. the thread-sharing code under ThreadSanitizer,
#   3. the libFuzzer targets for a bounded time,
#   4. the plain optimised build, whose ctest summary closes the output.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${QUELVARIN_FUZZ_SECONDS:-30}

bash scripts/deps.sh

configure_and_build() { # <dir> <cmake options...>
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1

echo "== sanitizer build"
configure_and_build build/sanitize -DQUELVARIN_SANITIZE=ON
ctest --test-dir build/sanitize -j"$jobs" --output-on-failure

echo "== thread sanitizer build"
# The renderers split a picture into bands drawn by worker threads that share
# the buffers without locks; the headless suites prove them race-free.
cmake -S "$root" -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELVARIN_TSAN=ON -DQUELVARIN_APP=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target test_render test_geometry
for suite in test_render test_geometry; do
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/$suite --gtest_brief=1
done

echo "== fuzzing"
configure_and_build build/fuzz -DQUELVARIN_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do
  [[ -x $fuzzer ]] || continue
  corpus=$(mktemp -d)
  options=()  # a dictionary of the input language, when the target has one
  dict=tests/fuzz/${fuzzer##*/}.dict
  [[ -f $dict ]] && options+=(-dict="$dict")
  "$fuzzer" "${options[@]}" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done

echo "== optimised build"
configure_and_build build/release
ctest --test-dir build/release -j"$jobs" --output-on-failure
