#!/usr/bin/env bash
# Builds Tavrel and runs every test: the CTest suite (unit tests and end-to-end tests against
# the simulator over real sockets and pseudo-terminals), a formatting check, a short run of
# each fuzz target under ASan and UBSan, and the exchange benchmark as a smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/build.sh

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== tests"
(cd build && ctest --output-on-failure -j2)

echo "== package"
scripts/check-package.sh build

echo "== fuzzing (${TAVREL_FUZZ_SECONDS:=30} s per target, ASan + UBSan)"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVREL_BUILD_FUZZ=ON -DTAVREL_SANITIZE=ON -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
fuzz_targets=(reply_assembler request_assembler payloads ini_file personnel settings photos person_files)
cmake --build build-fuzz --target "${fuzz_targets[@]/#/fuzz_}"
for target in "${fuzz_targets[@]}"; do
    corpus="build-fuzz/corpus-$target"
    mkdir -p "$corpus"
    seeds="fuzz/corpus/${target%_assembler}"
    log="build-fuzz/fuzz-$target.log"
    if ! build-fuzz/fuzz/fuzz_$target -max_total_time="$TAVREL_FUZZ_SECONDS" \
        -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "fuzz_$target found a fault"
        exit 1
    fi
    echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no fault"
done

echo "== benchmark"
for bench in exchange record_insert download query export ui_block startup user_transfer personnel_tab person_import timecard; do
    build/bench/bench_$bench
done
build/bench/bench_monitoring --seconds 10
