#!/usr/bin/env bash
# Writes a man page from a program's own --help, so that the page never disagrees with the
# program. For tavrel-cli each command's help becomes a subsection of COMMANDS.
#   manpage.sh PROGRAM SUMMARY OUTPUT[.gz]
set -euo pipefail
program="$1"
summary="$2"
output="$3"
name="$(basename "$program")"
export QT_QPA_PLATFORM=offscreen

# Roff treats a leading dot or apostrophe as a request and a backslash as an escape.
escape() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }

# The help text without the program's path in its usage line. Only standard output: what a
# program says on standard error while it starts (Qt's notes about the build machine's
# environment) is no part of its help.
help_of() { "$program" "$@" --help 2>/dev/null | sed -e "s|$program|$name|g" | escape; }

{
    echo ".TH $(echo "$name" | tr '[:lower:]' '[:upper:]') 1 \"\" \"Tavrel\" \"User Commands\""
    echo ".SH NAME"
    echo "$name \\- $summary"
    echo ".SH SYNOPSIS"
    echo ".nf"
    help_of
    echo ".fi"
    if [ "$name" = tavrel-cli ]; then
        echo ".SH COMMANDS"
        commands=$("$program" --help 2>/dev/null | sed -n '/^commands:/,/^[^ ]/s/^  \([a-z][a-z-]*\) .*/\1/p')
        for command in $commands; do
            [ "$command" = help ] && continue
            echo ".SS $command"
            echo ".nf"
            help_of "$command"
            echo ".fi"
        done
    fi
    # The simulator has no program folder: it reads only the file --config names.
    if [ "$name" != tavrel-termsim ]; then
        echo ".SH FILES"
        echo "The program folder holds RIRuzuz.dat, the language files, the default database and the"
        echo "Log and Template folders: --home DIR, else \$TAVREL_HOME, else ~/.local/share/tavrel for"
        echo "an installed program."
    fi
} >"${output%.gz}"
# Debian keeps man pages compressed.
if [ "$output" != "${output%.gz}" ]; then
    gzip -9nf "${output%.gz}"
fi
