#!/usr/bin/env bash
# The package's maintainer scripts run as dpkg runs them, with the system commands they call
# (adduser, getent, install, systemctl) replaced by stand-ins that log their arguments, so
# that no user, folder or service of this machine is touched and no systemd is needed. The
# stand-in adduser warns as the real one does when the home folder it is given is missing.
#   test_maintainer_scripts.sh SCRIPT_DIR UNIT_DIR
set -uo pipefail
scripts="$1"
units="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/bin"
log="$work/log"
for command in systemctl install getent adduser; do
    cat >"$work/bin/$command" <<STUB
#!/bin/sh
echo "$command \$*" >>"$log"
case "$command" in
getent) [ -f "$work/user-exists" ]; exit \$? ;;
adduser)
    # The folder after --home must have been made by an earlier "install -d".
    home=\$(echo "\$*" | sed -n 's/.*--home \([^ ]*\).*/\1/p')
    grep -q "^install -d.* \$home\\( \\|\$\\)" "$log" ||
        echo "Warning: The home dir \$home you specified can't be accessed: No such file or directory" >&2
    ;;
esac
exit 0
STUB
    chmod +x "$work/bin/$command"
done

# Runs a maintainer script with its arguments; its standard output and error in out and err.
run() {
    : >"$log"
    PATH="$work/bin:$PATH" sh "$scripts/$1" "${@:2}" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 0 ] || fail "$* ended with $status: $(cat "$work/err")"
}
logged() { grep -qx -- "$1" "$log"; }

for script in postinst prerm postrm; do
    [ -f "$scripts/$script" ] || { fail "no $script"; continue; }
    sh -n "$scripts/$script" || fail "$script does not parse"
done

# A first installation makes the user quietly, with its folders.
run postinst configure ""
[ -s "$work/err" ] && fail "postinst configure printed: $(cat "$work/err")"
grep -q "^adduser --system --group --home /var/lib/tavrel " "$log" || fail "postinst made no user"
logged "install -d -o tavrel -g tavrel -m 750 /var/lib/tavrel /var/log/tavrel" ||
    fail "postinst gave the user no folders"
# Again with the user there (an upgrade): no second user.
touch "$work/user-exists"
run postinst configure 1.0
grep -q "^adduser" "$log" && fail "postinst made the user again"

# Removal stops and disables both services; an upgrade leaves them running.
run prerm remove
for action in stop disable; do
    logged "systemctl $action tavrel-schedule.service tavrel-monitor.service" ||
        fail "prerm remove did not $action the services: $(cat "$log")"
done
run prerm upgrade 2.0
[ -s "$log" ] && fail "prerm upgrade touched the services: $(cat "$log")"

# Removal and purge keep the data, and purge says where it is.
run postrm remove
run postrm purge
grep -q "/var/lib/tavrel" "$work/out" || fail "postrm purge does not say what it keeps"
grep -q "^rm\|userdel\|deluser" "$log" && fail "postrm purge removed something: $(cat "$log")"

# The services' standard error goes to the journal, never into a file of records.
for unit in tavrel-schedule tavrel-monitor; do
    file="$units/$unit.service"
    grep -qx "StandardError=journal" "$file" || fail "$unit.service: standard error not to the journal"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
