#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test headless; then runs the tests that use several threads
# again in a ThreadSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S . -B build/test "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVR_SANITIZE=ON -DVR_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"

cfg=$(mktemp -d); data=$(mktemp -d)
trap 'rm -rf "$cfg" "$data"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$cfg" XDG_DATA_HOME="$data"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1

status=0
ctest --test-dir build/test --output-on-failure -j "$jobs" || status=1

# Only when some test program is labelled "threads".
if grep -rqs --include='*_threads.cpp' . tests; then
  cmake -S . -B build/tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVR_TSAN=ON -DVR_BENCH=OFF >/dev/null
  cmake --build build/tsan -j "$jobs"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L threads || status=1
fi
exit $status
