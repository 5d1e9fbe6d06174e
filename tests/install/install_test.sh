#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary DESTDIR under another prefix, checks the layout, splits
# and rebuilds with the installed zarnik-cli (a self-rebuilding first portion, run as well),
# and with the desktop program built, starts a probe beside the installed programs that opens
# the help pages the way the program does.
# Arguments: CMAKE_COMMAND BUILD_DIR [DATA_PROBE]
set -euo pipefail
cmake_command=$1
build=$2
probe=${3:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/zarnik
root=$scratch/root
DESTDIR=$root "$cmake_command" --install "$build" --prefix "$prefix" >"$scratch/install.log"
top=$root$prefix

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_file() {
    [ -f "$top/$1" ] || fail "$1 is not installed"
}

# The layout: programs in bin, nothing else there; the stubs (programs themselves) under
# lib/zarnik, the other data under share/zarnik.
expect_file bin/zarnik-cli
for stub in Zarnikue Zarnikuf Zarnikce Zarnikcf; do
    expect_file "lib/zarnik/$stub.dat"
done
[ -z "$(find "$top/share" -name '*.dat')" ] || fail "stub data files under share"
expect_file share/man/man1/zarnik-cli.1.gz
expect_file share/bash-completion/completions/zarnik-cli
expect_file share/doc/zarnik/copyright
expect_file share/doc/zarnik/changelog.gz
extra=$(find "$top/bin" -type f ! -name zarnik ! -name zarnik-cli)
[ -z "$extra" ] || fail "bin holds more than the programs: $extra"
if [ -n "$probe" ]; then
    expect_file bin/zarnik
    expect_file "share/zarnik/Zarnik English.Hlp"
    expect_file "share/zarnik/Zarnik French.Hlp"
    expect_file share/zarnik/Logo.Bmp
    expect_file share/man/man1/zarnik.1.gz
    expect_file share/applications/org.zarnik.Zarnik.desktop
    expect_file share/icons/hicolor/48x48/apps/zarnik.png
    expect_file share/icons/hicolor/scalable/apps/zarnik.svg
    expect_file share/metainfo/org.zarnik.Zarnik.metainfo.xml
    expect_file share/mime/packages/org.zarnik.Zarnik.xml
    grep -qx "Exec=$prefix/bin/zarnik %f" "$top/share/applications/org.zarnik.Zarnik.desktop" ||
        fail "the desktop entry does not start $prefix/bin/zarnik with %f"
    grep -qx "MimeType=application/x-zarnik-split;" "$top/share/applications/org.zarnik.Zarnik.desktop" ||
        fail "the desktop entry does not open first portions"
    grep -q '<project_license>MIT</project_license>' "$top/share/metainfo/org.zarnik.Zarnik.metainfo.xml" ||
        fail "the AppStream file names no licence"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$top/share/applications/org.zarnik.Zarnik.desktop" || fail "the desktop entry is not valid"
    fi
    if command -v appstreamcli >/dev/null 2>&1; then
        appstreamcli validate --no-net "$top/share/metainfo/org.zarnik.Zarnik.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
            { cat "$scratch/appstream.log" >&2; fail "the AppStream metainfo is not valid"; }
    fi
fi
if command -v groff >/dev/null 2>&1; then
    for page in "$top"/share/man/man1/*.1.gz; do
        zcat "$page" | grep -q '@' && fail "$page: a placeholder was left unfilled"
        warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$warnings" ] || fail "$page: $warnings"
    done
fi

# Split with the installed terminal program; the stubs come from lib/zarnik.
work=$scratch/work
mkdir -p "$work/source" "$work/set" "$work/rebuilt"
head -c 150000 /dev/urandom >"$work/source/REPORT.DOC"
"$top/bin/zarnik-cli" split "$work/source/REPORT.DOC" --dest "$work/set" --size 60000 \
    --compress normal --self-rebuilding </dev/null >"$scratch/split.log" 2>&1 ||
    { cat "$scratch/split.log" >&2; fail "the installed zarnik-cli could not split"; }
[ -f "$work/set/REPORT.DOC.exe" ] && [ -f "$work/set/REPORT.DOC.2" ] || fail "no self-rebuilding set was made"
"$top/bin/zarnik-cli" rebuild "$work/set/REPORT.DOC.2" --output "$work/rebuilt/REPORT.DOC" \
    </dev/null >"$scratch/rebuild.log" 2>&1 ||
    { cat "$scratch/rebuild.log" >&2; fail "the installed zarnik-cli could not rebuild"; }
cmp "$work/source/REPORT.DOC" "$work/rebuilt/REPORT.DOC" || fail "the rebuilt file differs"
(cd "$scratch" && "$work/set/REPORT.DOC.exe" </dev/null >"$scratch/stub.log" 2>&1) ||
    { cat "$scratch/stub.log" >&2; fail "the self-rebuilding first portion failed"; }
cmp "$work/source/REPORT.DOC" "$work/set/REPORT.DOC" || fail "the self-rebuilt file differs"

# The desktop program's lookup, run from beside the installed programs.
if [ -n "$probe" ]; then
    cp "$probe" "$top/bin/install_data_probe"
    QT_QPA_PLATFORM=offscreen "$top/bin/install_data_probe" "$top/share/zarnik" "$top/lib/zarnik" ||
        fail "the data files were not found from the installed program's folder"
fi
echo "installed into $root$prefix and ran from there"
