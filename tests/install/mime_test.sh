#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The file type of first portions as file managers see it. The build is installed into a
# scratch root, and its shared-mime-info file joins the system's own ones in one folder, as a
# distribution's package puts it beside them. Then three lookups — gio (GNOME, and xdg-mime on
# GNOME), a QMimeDatabase program (Qt and KDE) and xdg-mime's generic path (the mimetype
# program) — are asked about a first portion and about files that must keep the type they have
# without our file: a later portion, a manual page, a gzipped one, a text named *.1, a file of
# random bytes after 0xED, and one with the marker and the field ends but no size digits.
# Skips (77) where a tool is missing.
# Arguments: CMAKE_COMMAND BUILD_DIR MIME_PROBE
set -euo pipefail
cmake_command=$1
build=$2
probe=$3
for tool in update-mime-database gio xdg-mime mimetype; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -d /usr/share/mime/packages ] || { echo "SKIP: the system has no shared-mime-info packages"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR=$scratch/root "$cmake_command" --install "$build" --prefix /usr >"$scratch/install.log"
installed=$scratch/root/usr/share/mime/packages/org.zarnik.Zarnik.xml
[ -f "$installed" ] || fail "the install has no share/mime/packages/org.zarnik.Zarnik.xml"

# Two data folders: the system's types alone, and with ours beside them.
for kind in without with; do
    mkdir -p "$scratch/$kind/mime/packages"
    cp /usr/share/mime/packages/*.xml "$scratch/$kind/mime/packages/"
done
cp "$installed" "$scratch/with/mime/packages/"
for kind in without with; do
    update-mime-database "$scratch/$kind/mime" 2>"$scratch/update-$kind.log" ||
        { cat "$scratch/update-$kind.log" >&2; fail "update-mime-database refused the $kind folder"; }
done

files=$scratch/files
mkdir -p "$files"
head -c 150000 /dev/urandom >"$scratch/REPORT.DOC"
"$scratch/root/usr/bin/zarnik-cli" split "$scratch/REPORT.DOC" --dest "$files" --size 60000 </dev/null >/dev/null
printf '.TH LS 1 "2026" "test" "User Commands"\n.SH NAME\nls \\- list directory contents\n' >"$files/ls.1"
gzip -9nc "$files/ls.1" >"$files/ls.1.gz"
printf 'Notes for the first meeting.\nNothing else.\n' >"$files/notes.1"
# 0xED, then 4 KiB of fixed pseudo-random bytes.
{
    printf '\355'
    LC_ALL=C awk 'BEGIN { s = 7; for (i = 0; i < 4095; i++) { s = (s * 1103515245 + 12345) % 2147483648;
                  printf "%c", int(s / 65536) % 256 } }'
} >"$files/random.1"
{
    printf '\355/home/user/report\032size\032\000'
    head -c 2000 /dev/zero
} >"$files/nodigits.1"

# Each lookup of one file, with the data folders of `kind`.
lookup() {
    local kind=$1 how=$2 file=$3
    (
        export XDG_DATA_HOME=$scratch/home XDG_DATA_DIRS=$scratch/$kind
        case "$how" in
            gio) gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p' ;;
            qt) "$probe" "$file" ;;
            xdg-gnome) XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$file" ;;
            xdg-generic) XDG_CURRENT_DESKTOP= DE=generic xdg-mime query filetype "$file" ;;
        esac
    )
}

failures=0
for how in gio qt xdg-gnome xdg-generic; do
    for name in REPORT.DOC.1 REPORT.DOC.2 ls.1 ls.1.gz notes.1 random.1 nodigits.1; do
        got=$(lookup with "$how" "$files/$name")
        if [ "$name" = REPORT.DOC.1 ]; then
            expected=application/x-zarnik-split
        else
            expected=$(lookup without "$how" "$files/$name")
            [ "$expected" != application/x-zarnik-split ] || fail "$how types $name as ours without our file"
        fi
        printf '%-12s %-13s %s\n' "$how" "$name" "$got"
        if [ "$got" != "$expected" ]; then
            echo "FAIL: $how types $name as $got, not $expected" >&2
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" -eq 0 ] || fail "$failures lookups gave the wrong type"
echo "mime test passed"
