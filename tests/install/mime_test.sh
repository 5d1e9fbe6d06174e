#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The file type of first portions as a file manager sees it: the project's shared-mime-info
# file installed into a scratch XDG_DATA_HOME, then xdg-mime asked about a first portion (named
# like a manual page, *.1), a later portion, and a real manual page. Skips (77) where
# update-mime-database, xdg-mime or the mimetype program it uses are missing.
# Arguments: SOURCE_DIR BIN_DIR
set -euo pipefail
source_dir=$1
bin=$2
for tool in update-mime-database xdg-mime mimetype; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

export XDG_DATA_HOME=$scratch/data XDG_CURRENT_DESKTOP= DE=generic
mkdir -p "$XDG_DATA_HOME/mime/packages"
cp "$source_dir/resources/org.zarnik.Zarnik.mime.xml" "$XDG_DATA_HOME/mime/packages/org.zarnik.Zarnik.xml"
update-mime-database "$XDG_DATA_HOME/mime"

mkdir -p "$scratch/set"
head -c 150000 /dev/urandom >"$scratch/REPORT.DOC"
"$bin/zarnik-cli" split "$scratch/REPORT.DOC" --dest "$scratch/set" --size 60000 </dev/null >/dev/null
printf '.TH TEST 1\n.SH NAME\ntest \\- a page\n' >"$scratch/test.1"

expect() {
    local got
    got=$(xdg-mime query filetype "$1")
    echo "$(basename "$1"): $got"
    [ "$got" = "$2" ] || fail "$(basename "$1") is $got, not $2"
}
expect "$scratch/set/REPORT.DOC.1" application/x-zarnik-split
expect "$scratch/test.1" application/x-troff-man
got=$(xdg-mime query filetype "$scratch/set/REPORT.DOC.2")
[ "$got" != application/x-zarnik-split ] || fail "a later portion was taken for a first portion"
echo "mime test passed"
