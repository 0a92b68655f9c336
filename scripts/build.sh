#!/usr/bin/env bash
# Configures and builds Tavrel in build/ (warnings are errors): everything, or with
# --programs only the three programs (tavrel, tavrel-cli, tavrel-termsim), as the demo needs
# them; the tests and benchmarks are left to the test command.
#   build.sh [--programs]
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(tavrel tavrel-cli tavrel-termsim)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_WERROR=ON >/dev/null
if [ "${1:-}" = --programs ]; then
    cmake --build build --target "${programs[@]}"
else
    cmake --build build
fi
