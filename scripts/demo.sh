#!/usr/bin/env bash
# Builds Tavrel and shows it working against simulated terminals: two on TCP, two on
# pseudo-terminals used as a fixed COM port and as a USB port found by probing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/build.sh

home=$(mktemp -d)
ports="$home/ports.txt"
build/sim/tavrel-termsim --config sim/demo-terminals.json --ports-file "$ports" >/dev/null &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true; wait $sim_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$ports" ] && [ "$(wc -l <"$ports")" -ge 4 ] && break; sleep 0.1; done
echo "== simulated terminals"
cat "$ports"

address() { grep "^serial=$1 " "$ports" | sed 's/.*=//'; }
read -r tcp_serial < <(grep tcp= "$ports" | head -1 | sed 's/serial=\([0-9]*\).*/\1/')
mapfile -t pty_serials < <(grep pty= "$ports" | sed 's/serial=\([0-9]*\).*/\1/')
com_map=(--serial-port "3=$(address "${pty_serials[0]}")" --serial-port "4=$(address "${pty_serials[1]}")")

cli=build/cli/tavrel-cli
run() { echo "\$ tavrel-cli $*"; "$cli" --home "$home" "$@" && echo "(exit 0)" || echo "(exit $?)"; }
echo "== read the model over TCP"
run exchange --tcp "$(address "$tcp_serial")" --serial "$tcp_serial" --command 48
echo "== set the clock over a COM port (2024-03-05 14:07:09)"
run exchange --com 3 "${com_map[@]}" --serial "${pty_serials[0]}" --command 39 --data "18 03 05 0E 07 09"
echo "== read the counts from a USB terminal found by probing"
run exchange --usb "${com_map[@]}" --serial "${pty_serials[1]}" --command 3C
echo "== a terminal that refuses: month 13"
run exchange --tcp "$(address "$tcp_serial")" --serial "$tcp_serial" --command 39 --data "18 0D 05 0E 07 09"
echo "== the daily frame log ($home/Log)"
cat "$home"/Log/*.txt
