#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors) and runs every test headless; then builds only the test
# programs that use several threads in a ThreadSanitizer configuration and runs
# them again. Ends with the command's own time.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
bash scripts/setup.sh

jobs=$(nproc)
# The build compiles through ccache when it is installed (see CMakeLists.txt),
# so a second run recompiles only what changed.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# Each stage's share, for the figure the README gives.
stage_started=$started
stage_done() {
  local now; now=$(date +%s)
  local spent=$(( now - stage_started ))
  echo "scripts/test.sh: $1 took $((spent / 60)) min $((spent % 60)) s"
  stage_started=$now
}

report_time() {
  local spent=$(( $(date +%s) - started ))
  echo "scripts/test.sh: $((spent / 60)) min $((spent % 60)) s on ${jobs} cores"
}
trap report_time EXIT

# The sanitizers want some optimisation, and their reports need line
# numbers, not full debug information: -O1 -g1 compiles in half the time
# of -O2 -g, which on a machine of two cores is most of this command's time.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

# The sanitized builds take some 5 GB here and the compiler cache up to 2 GB
# more; a full disk shows only as a compiler's write error, so the room is
# told before the build and again when it fails.
room() {
  df -Pm . "${TMPDIR:-/tmp}" | awk 'NR > 1 && !seen[$6]++ {
    printf "scripts/test.sh: %d MB free on %s\n", $4, $6 }'
}
room
free_mb=$(df -Pm . | awk 'NR == 2 { print $4 }')
if [ "$free_mb" -lt 8000 ]; then
  echo "scripts/test.sh: warning: the build needs about 8000 MB free here and may stop on a full disk" >&2
fi

# The benchmarks build apart (no test runs one), beside ctest below.
cmake -S . -B build/test "${generator[@]}" "${flags[@]}" \
  -DVR_SANITIZE=ON -DVR_WERROR=ON -DVR_BENCH=ON -DVR_BENCH_APART=ON >/dev/null
cmake --build build/test -j "$jobs" || { room; exit 1; }
stage_done "the build"

# The tests' folders lie in memory where the machine has it: the kill and
# fault sweeps sync at every step, and on a disk each sync waits for it. A
# killed process leaves in memory what it leaves on a disk. Open to all, as
# /tmp is: some tests run a child as another user.
tmp=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  tmp=$(mktemp -d /dev/shm/vrtest.XXXXXX)
  chmod 1777 "$tmp"
  export TMPDIR="$tmp"
fi
cfg=$(mktemp -d); data=$(mktemp -d)
tsan_build=""; bench_build=""
onscreen=""
# A job in the background and all it started: a build's compilers, the
# virtual display and the ctest under it. Each is held while its children
# are found, so that none starts another meanwhile.
kill_tree() {
  local child
  kill -STOP "$1" 2>/dev/null || return 0
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do kill_tree "$child"; done
  kill "$1" 2>/dev/null
  kill -CONT "$1" 2>/dev/null || true
}
trap 'for job in "$tsan_build" "$bench_build" "$onscreen"; do [ -z "$job" ] || kill_tree "$job"; done
  rm -rf "$cfg" "$data" ${tmp:+"$tmp"}; report_time' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$cfg" XDG_DATA_HOME="$data"
# A freed block stays poisoned for the next 16 MB freed, not 256: the sweeps
# lay and check folders thousands of times, and a quarantine that large sends
# every new block to memory the kernel must first fault in, a third of their
# time. A use of a block freed since shows as before.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1

# The ThreadSanitizer build and the benchmarks compile beside ctest at the
# lowest priority: the tests wait on the line, on children and on their own
# timeouts for a third of their time, and the builds take that time without
# slowing them. The benchmarks' build writes only their own programs.
nice -n 19 cmake --build build/test -j "$jobs" --target benchmarks >build/bench-build.log 2>&1 &
bench_build=$!
threaded=""
grep -rqs --include='*_threads.cpp' . tests && threaded=1
if [ -n "$threaded" ]; then
  cmake -S . -B build/tsan "${generator[@]}" "${flags[@]}" \
    -DVR_TSAN=ON -DVR_WERROR=ON -DVR_BENCH=OFF >/dev/null
  nice -n 19 cmake --build build/tsan -j "$jobs" --target threads_tests >build/tsan-build.log 2>&1 &
  tsan_build=$!
fi

# Native widgets once more on a real X server (a virtual one): offscreen
# painting hides what only the window system shows, such as a frame the
# widget paints over. The tests named OnScreen are the ones that look. They
# share one screen, so they run one at a time: a window of another test
# lying over the one being read would give its pixels. They run beside
# ctest, on a screen, folders and settings of their own: they wait on the
# window manager for most of their time, and ctest takes that time. ctest
# lists the batches once first, so that the two runs never write a list
# together.
ctest --test-dir build/test -N >/dev/null
onscreen=""
onscreen_log=build/onscreen.log
if command -v xvfb-run >/dev/null; then
  (
    export TMPDIR="$(mktemp -d "${TMPDIR:-/tmp}/onscreen.XXXXXX")"
    chmod 1777 "$TMPDIR"
    export XDG_CONFIG_HOME="$(mktemp -d)" XDG_DATA_HOME="$(mktemp -d)"
    trap 'rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"' EXIT
    QT_QPA_PLATFORM=xcb LSAN_OPTIONS="suppressions=$PWD/tests/lsan-x11.supp" \
      xvfb-run -a -s "-screen 0 1280x1024x24" \
      ctest --test-dir build/test --output-on-failure -j 1 -R 'OnScreen'
  ) >"$onscreen_log" 2>&1 &
  onscreen=$!
else
  echo "scripts/test.sh: xvfb-run missing, the OnScreen tests ran offscreen only" >&2
fi

status=0
ctest --test-dir build/test --output-on-failure -j "$jobs" || status=1
stage_done "ctest"

if [ -n "$onscreen" ]; then
  onscreen_status=0
  wait "$onscreen" || onscreen_status=$?
  onscreen=""
  echo "scripts/test.sh: the OnScreen tests under a virtual display:"
  cat "$onscreen_log"
  [ "$onscreen_status" -eq 0 ] || status=1
else
  status=1
fi
stage_done "the rest of the OnScreen tests"

if [ -n "$threaded" ]; then
  tsan_built=0
  wait "$tsan_build" || tsan_built=$?
  tsan_build=""
  if [ "$tsan_built" -ne 0 ]; then cat build/tsan-build.log; room; exit 1; fi
  tail -n 1 build/tsan-build.log
  stage_done "the rest of the ThreadSanitizer build"
fi

# Only when some test program is labelled "threads"; only those are built.
if [ -n "$threaded" ]; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L threads || status=1
  stage_done "the ThreadSanitizer tests"
fi

bench_built=0
wait "$bench_build" || bench_built=$?
bench_build=""
if [ "$bench_built" -ne 0 ]; then cat build/bench-build.log; room; status=1; else tail -n 1 build/bench-build.log; fi
stage_done "the rest of the benchmarks' build"
exit $status
