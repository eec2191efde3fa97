#!/usr/bin/env bash
# Builds the release configuration, starts the simulated central unit in demo
# mode on a pseudo-terminal, names that line as the device of the program's
# port in its settings, and starts the program. The simulated unit stops when
# the program ends. On the first run it writes a demo database (delegates
# seated at the simulated units, an agenda).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display to show the program on; run it under a virtual display: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
bash scripts/setup.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# GCC 12 at -O3 reports overlapping copies inside std::string concatenation
# that cannot happen (-Wrestrict); the warning is off for this build only.
cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVR_TESTS=OFF -DVR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-restrict >/dev/null
cmake --build build/release -j "$(nproc)"

line=$(mktemp)
build/release/sim/cu-sim --demo --settings >"$line" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -f "$line"' EXIT
for _ in $(seq 200); do
  [ -s "$line" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "cu-sim did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$line" ] || { echo "cu-sim did not start" >&2; exit 1; }
echo "simulated central unit on $(head -n 1 "$line")"

# A demo database on the first run only; an existing database stays as it is.
build/release/database/demodb build/release/engine

status=0
build/release/engine/veruriviz "$@" || status=$?
exit $status
