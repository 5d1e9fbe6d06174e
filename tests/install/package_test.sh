#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build folder, checks it with lintian --pedantic (no tag
# beyond the ones the overrides it ships justify), unpacks it into a scratch root, checks its
# copyright, changelog and metainfo (appstreamcli --pedantic), and runs the unpacked zarnik-cli
# through a split, a self-rebuild and a rebuild. Skips (77) where the Debian tools are missing.
# Arguments: BUILD_DIR
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack could not make the package"; }
deb=$(find "$scratch/out" -maxdepth 1 -name 'zarnik_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no zarnik_*.deb was made"
echo "package: $(basename "$deb")"
info=$(dpkg-deb --info "$deb")
grep -E '^ (Depends|Recommends):' <<<"$info"
grep -q '^ Depends:.*libc6' <<<"$info" || fail "the package depends on nothing (dpkg-shlibdeps did not run)"
grep -q '^ Recommends: qt6-translations-l10n' <<<"$info" || fail "qt6-translations-l10n is not recommended"

grep -q '^ Homepage: https://' <<<"$info" || fail "the package names no Homepage"

# Built-Using names the source packages of the static libraries inside the self-rebuilders,
# each with its version: the Windows ones' zlib, MinGW-w64 and GCC runtimes, and the static
# Linux ones' musl and zlib.
built_using=$(dpkg-deb -f "$deb" Built-Using)
entry='[a-z0-9][a-z0-9+.-]* \(= [^ ,()]+\)'
if [ -n "$built_using" ]; then
    grep -Eqx "$entry(, $entry)*" <<<"$built_using" || fail "Built-Using is not a list of sources with versions: $built_using"
fi
names_source() {
    grep -Eq "(^|, )$1 \(= " <<<"$built_using" || fail "Built-Using does not name $1: '$built_using'"
}
listing=$(dpkg-deb -c "$deb")
if grep -q 'usr/lib/zarnik/Zarnikwce.dat' <<<"$listing"; then
    names_source libz-mingw-w64
    names_source mingw-w64
    names_source gcc-mingw-w64
fi
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/zarnik/Zarnikce.dat >"$scratch/Zarnikce.dat"
if ! readelf -lW "$scratch/Zarnikce.dat" | grep -q 'INTERP'; then
    names_source musl
    names_source zlib
fi

# Lintian, pedantic tags included, finds nothing that the overrides the package ships (with
# their reasons) do not cover.
lintian --pedantic --display-info --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
tags=$(grep -E '^[EWIPX]: ' "$scratch/lintian.log" || true)
[ -z "$tags" ] || fail "lintian tags that the shipped overrides do not cover: $tags"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/zarnik-cli" ] || fail "the package holds no usr/bin/zarnik-cli"
[ -f "$root/usr/lib/zarnik/Zarnikue.dat" ] || fail "the stubs are not under usr/lib/zarnik"
[ -f "$root/usr/share/doc/zarnik/copyright" ] || fail "the package has no copyright file"
head -n 1 "$root/usr/share/doc/zarnik/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
[ -f "$root/usr/share/lintian/overrides/zarnik" ] || fail "the lintian overrides are not shipped"
# The changelog is the project's own, release by release.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/zarnik/changelog.gz" | head -n 1 | grep -q "^zarnik ($version) " ||
    fail "the changelog does not start with release $version"
[ "$(zcat "$root/usr/share/doc/zarnik/changelog.gz" | grep -c '^  \* ')" -ge 10 ] ||
    fail "the changelog is a placeholder, not CHANGELOG.md's entries"
metainfo=$root/usr/share/metainfo/org.zarnik.Zarnik.metainfo.xml
if [ -f "$metainfo" ] && command -v appstreamcli >/dev/null 2>&1; then
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
    grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo shows no screenshot"
    # Pedantic too; its one note is the component ID's capital letter, which the desktop entry,
    # the file type and the installed names share.
    appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
        { cat "$scratch/appstream.log" >&2; fail "the packaged metainfo is not valid"; }
    notes=$(grep -E '^[EWIP]: ' "$scratch/appstream.log" | grep -v 'cid-contains-uppercase-letter' || true)
    [ -z "$notes" ] || fail "appstreamcli --pedantic: $notes"
fi

work=$scratch/work
mkdir -p "$work/source" "$work/set" "$work/rebuilt"
head -c 200000 /dev/urandom >"$work/source/data.bin"
"$root/usr/bin/zarnik-cli" split "$work/source/data.bin" --dest "$work/set" --size 60000 --self-rebuilding \
    </dev/null >"$scratch/split.log" 2>&1 || { cat "$scratch/split.log" >&2; fail "the packaged zarnik-cli could not split"; }
(cd "$work/set" && ./data.bin.exe </dev/null >"$scratch/stub.log" 2>&1) ||
    { cat "$scratch/stub.log" >&2; fail "the self-rebuilding first portion failed"; }
cmp "$work/source/data.bin" "$work/set/data.bin" || fail "the self-rebuilt file differs"
"$root/usr/bin/zarnik-cli" rebuild "$work/set/data.bin.2" --output "$work/rebuilt/data.bin" \
    </dev/null >"$scratch/rebuild.log" 2>&1 || { cat "$scratch/rebuild.log" >&2; fail "the packaged zarnik-cli could not rebuild"; }
cmp "$work/source/data.bin" "$work/rebuilt/data.bin" || fail "the rebuilt file differs"
echo "package test passed"
