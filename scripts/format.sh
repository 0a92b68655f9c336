#!/usr/bin/env bash
# Formats every C++ file of the tree (tracked or new) with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
{ git ls-files '*.cpp' '*.h'; git ls-files -o --exclude-standard '*.cpp' '*.h'; } | xargs clang-format -i
