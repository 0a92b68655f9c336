#!/usr/bin/env bash
# Builds the Debian package from an existing build folder, installs it into a clean directory
# tree and checks what it holds: the file list against packaging/package-files.txt, the
# control fields, the maintainer scripts, the man pages, and the installed tavrel-cli starting
# with a fresh user's program folder seeded from the shipped language files.
#   check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack -G DEB >/dev/null)
package="$(ls -t "$build"/tavrel_*.deb | head -n 1)"
echo "package: $package"

dpkg-deb -x "$package" "$root/tree"
(cd "$root/tree" && find . -type f -o -type l | sed 's|^\.||' | sort) >"$root/files"
if ! diff -u packaging/package-files.txt "$root/files"; then
    echo "the package's file list differs from packaging/package-files.txt"
    exit 1
fi

fail() { echo "package check: $*"; exit 1; }
dpkg-deb -f "$package" Package | grep -qx tavrel || fail "package name"
dpkg-deb -f "$package" Depends | grep -q "libqt6core6" || fail "no Qt dependency found by shlibdeps"
dpkg-deb -f "$package" Depends | grep -q "libqt6sql6-sqlite" || fail "no SQLite driver dependency"
dpkg-deb -e "$package" "$root/control"
# The maintainer scripts as packaged, run with stand-ins for the system commands they call.
tests/packaging/test_maintainer_scripts.sh "$root/control" "$root/tree/usr/lib/systemd/system" ||
    fail "the maintainer scripts"
grep -q "ExecStart=/usr/bin/tavrel-cli " "$root/tree/usr/lib/systemd/system/tavrel-schedule.service" ||
    fail "the schedule unit does not name the installed program"
for page in tavrel tavrel-cli tavrel-termsim; do
    gzip -t "$root/tree/usr/share/man/man1/$page.1.gz" || fail "man page of $page"
done
zcat "$root/tree/usr/share/man/man1/tavrel-cli.1.gz" | grep -q "^\.SS schedule" ||
    fail "the man page of tavrel-cli lacks its commands"

# The installed program, run by a user with nothing set up yet, makes its program folder in
# the user's data folder with the shipped language files.
export HOME="$root/home"
unset TAVREL_HOME XDG_DATA_HOME
mkdir -p "$HOME"
"$root/tree/usr/bin/tavrel-cli" terminal list >/dev/null
[ -f "$HOME/.local/share/tavrel/English.ini" ] || fail "no language files in the user's folder"
echo "package check: $(wc -l <"$root/files") files, installed tavrel-cli runs"
