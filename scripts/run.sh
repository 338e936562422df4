#!/bin/bash
# Installs, as root on Debian 12, whatever is missing, builds the program and
# starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target quelvarin
exec build/release/app/quelvarin
