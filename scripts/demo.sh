#!/usr/bin/env bash
# Builds Tavrel and shows it working against simulated terminals: two on TCP, two on
# pseudo-terminals used as a fixed COM port and as a USB port found by probing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/build.sh --programs

home=$(mktemp -d)
ports="$home/ports.txt"
build/sim/tavrel-termsim --config sim/demo-terminals.json --ports-file "$ports" >/dev/null &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true; wait $sim_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$ports" ] && [ "$(wc -l <"$ports")" -ge 4 ] && break; sleep 0.1; done
echo "== simulated terminals"
cat "$ports"

address() { grep "^serial=$1 " "$ports" | sed 's/.*=//'; }
mapfile -t tcp_serials < <(grep tcp= "$ports" | sed 's/serial=\([0-9]*\).*/\1/')
mapfile -t pty_serials < <(grep pty= "$ports" | sed 's/serial=\([0-9]*\).*/\1/')

# The program folder: settings with the two pseudo-terminals as COM3 and COM4, the English
# language file, the default SQLite database created on first use, and a simulated
# fingerprint scanner for the person editor (it makes its finger images in "fingers").
printf '[System]\r\nLanguage=English\r\nScannerLibrary=simulated:fingers\r\n[SerialPorts]\r\nCOM3=%s\r\nCOM4=%s\r\n' \
    "$(address "${pty_serials[0]}")" "$(address "${pty_serials[1]}")" >"$home/RIRuzuz.dat"
cp lang/English.ini lang/Chinese.ini "$home/"

cli=build/cli/tavrel-cli
run() { echo "\$ tavrel-cli $*"; "$cli" --home "$home" "$@" 2>/dev/null && echo "(exit 0)" || echo "(exit $?)"; }
echo "== register the terminals"
run terminal add --number 1 --serial "${tcp_serials[0]}" --name "Front door" --tcp "$(address "${tcp_serials[0]}")"
run terminal add --number 2 --serial "${tcp_serials[1]}" --name "Canteen" --tcp "$(address "${tcp_serials[1]}")" --floor 2
run terminal add --number 3 --serial "${pty_serials[0]}" --name "Workshop" --com 3 --floor 2
run terminal add --number 4 --serial "${pty_serials[1]}" --name "Office" --usb
run terminal list
echo "== set every terminal's clock"
run sync-time --yes
echo "== terminal information"
run info --terminal 1 --terminal 3
echo "== download the new records, then again (nothing twice)"
run download --new --yes
run download --new --yes
echo "== a few persons (the personnel editor comes with the desktop program), then export"
# Records are listed with their person, department and terminal, so the demo enters the
# people the simulated terminals know.
sqlite3 "$home/Viz2003.db" "INSERT INTO Dept (DeptName) VALUES ('Production');
  INSERT INTO Userinfo (Userid, Name, Deptid, Duty)
  SELECT u, 'Person ' || u, (SELECT Deptid FROM Dept), 'Staff' FROM (
    SELECT DISTINCT Userid AS u FROM Checkinout);"
run export --from 2024-03-01 --to 2024-03-31 --format csv --output "$home/march.csv" --yes
head -n 5 "$home/march.csv"
echo "== personnel: back up the users and fingerprints of terminal 1, pair them with terminal 2"
run users backup --terminal 1 --yes
run person list --terminal 1
run person pair --id 1 --id 2 --id 3 --id 4 --id 5 --id 6 --terminal 1 --terminal 2
echo "== departments: persons 1 to 3 to a workshop, 4 to 6 to an office"
workshop=$("$cli" --home "$home" dept add --name Workshop 2>/dev/null | cut -f1)
office=$("$cli" --home "$home" dept add --name Office 2>/dev/null | cut -f1)
run dept move --id 1 --id 2 --id 3 --dept "$workshop"
run dept move --id 4 --id 5 --id 6 --dept "$office"
run dept list
echo "== what a restore to terminal 2 would do, the restore, and the same question again"
run users restore --dry-run --terminal 2
run users restore --terminal 2 --yes
run users restore --dry-run --terminal 2
ls "$home/Template" | head -n 4
echo "== terminal settings: read the parameters of terminal 1, change the volume, read again"
run params show --terminal 1
run params set --terminal 1 --volume 4 --yes
run params show --terminal 1
echo "== monitoring terminal 2 for 25 seconds (it makes a record every 10 s), one JSON line each"
echo "\$ tavrel-cli monitor --terminal 2 --interval 5 --json"
timeout -s TERM 25 "$cli" --home "$home" monitor --terminal 2 --interval 5 --json 2>/dev/null || true
echo "== one command by hand: the model of terminal ${tcp_serials[0]}"
run exchange --tcp "$(address "${tcp_serials[0]}")" --serial "${tcp_serials[0]}" --command 48
echo "== the daily frame log ($home/Log), first lines"
head -n 8 "$home"/Log/*.txt

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "== the desktop program on the same folder and terminals (close it to end the demo)"
    echo "   Personnel tab: Add Person, then on Fingerprint Enrollment click Enroll and"
    echo "   'Same Finger Twice' to put a finger on the simulated scanner."
    build/ui/tavrel --home "$home"
else
    echo "== no display here: the desktop program would open with"
    echo "   build/ui/tavrel --home DIR"
    echo "   on a machine with a display; tavrel-cli above is the same program without one."
fi
