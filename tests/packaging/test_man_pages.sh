#!/usr/bin/env bash
# The man pages of the window program and the simulator, written as the package build writes
# them on a machine whose environment makes Qt complain at start-up: each page's synopsis is
# the program's help and nothing else, and every option a page names is one the program
# takes (its help is what the page holds, so the program's options are all in the page).
#   test_man_pages.sh MANPAGE_SH TAVREL TAVREL_TERMSIM
set -uo pipefail
manpage="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A machine without a runtime folder: Qt says so on standard error at every start.
unset XDG_RUNTIME_DIR
export QT_QPA_PLATFORM=offscreen
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$@"; do
    name="$(basename "$program")"
    page="$work/$name.1"
    "$manpage" "$program" "summary" "$page" || { fail "$name: manpage.sh failed"; continue; }
    # The line after the synopsis's .nf is the usage line of the help.
    first="$(sed -n '/^\.SH SYNOPSIS/,/^\.fi/p' "$page" | sed -n '3p')"
    case "$first" in
    Usage:* | usage:*) ;;
    *) fail "$name: the synopsis starts with \"$first\"" ;;
    esac
    # Every --option the page names, with whether it takes a value ("--config <FILE>", and
    # "--home DIR" in prose).
    grep -o -e '--[a-z][a-z-]*\( <[A-Z]*>\| [A-Z][A-Z]*\b\)\?' "$page" | sort -u >"$work/$name.options"
    [ -s "$work/$name.options" ] || fail "$name: the page names no option"
    while read -r option value; do
        # The option before --help: the program must take it and then show its help.
        args=("$option")
        [ -n "$value" ] && args+=("$work/value")
        "$program" "${args[@]}" --help >"$work/out" 2>"$work/err"
        status=$?
        if [ "$status" -ne 0 ] || ! grep -qi '^usage:' "$work/out"; then
            fail "$name: the page names $option, which the program refuses (exit $status: $(head -c 200 "$work/err"))"
        fi
    done <"$work/$name.options"
    # An option alone, as a reader of the page would type it: the help options end with 0.
    for option in --help --help-all; do
        grep -q -e "^$option\b" "$work/$name.options" || continue
        "$program" "$option" >"$work/out" 2>"$work/err"
        status=$?
        [ "$status" -eq 0 ] || fail "$name: $option alone ends with $status: $(head -c 200 "$work/err")"
    done
    echo "$name: $(wc -l <"$work/$name.options") options checked"
done
echo "$failures failed"
[ "$failures" -eq 0 ]
