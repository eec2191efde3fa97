#!/usr/bin/env bash
# Builds the release configuration and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVR_TESTS=OFF -DVR_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

exec build/release/engine/veruriviz "$@"
