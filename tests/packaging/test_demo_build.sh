#!/usr/bin/env bash
# The run command of the README builds what the demo runs and nothing more: scripts/demo.sh
# builds through scripts/build.sh --programs, which is run here with a stand-in cmake that
# logs what it is asked to build; every program the demo starts is among the targets, and no
# test or benchmark is.
#   test_demo_build.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

demo="$source_dir/scripts/demo.sh"
build_line="$(grep -E '^\s*scripts/build\.sh' "$demo")"
[ -n "$build_line" ] || fail "demo.sh does not build through scripts/build.sh"

# A copy of the scripts, so that the stand-in cmake builds nothing in the real tree.
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/build.sh" "$work/tree/scripts/"
cat >"$work/bin/cmake" <<STUB
#!/bin/sh
echo "\$*" >>"$work/log"
STUB
chmod +x "$work/bin/cmake"
(cd "$work/tree" && PATH="$work/bin:$PATH" bash -c "$build_line") || fail "\"$build_line\" failed"
build_call="$(grep -- '--build' "$work/log")"
targets="$(echo "$build_call" | sed -n 's/.*--target //p')"
[ -n "$targets" ] || fail "the demo builds every target: cmake $build_call"

# Each program the demo starts from build/ is built.
for program in $(grep -o 'build/[a-z]*/tavrel[a-z-]*' "$demo" | xargs -n1 basename | sort -u); do
    echo " $targets " | grep -q " $program " || fail "the demo runs $program, which it does not build"
done
for target in $targets; do
    case "$target" in
    test_* | bench_* | fuzz_* | all) fail "the demo builds $target" ;;
    esac
done
echo "demo builds: $targets"
echo "$failures failed"
[ "$failures" -eq 0 ]
