#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build folder, checks it with lintian (no errors, and no
# warnings beyond the ones the project justifies in tests/install/lintian-overrides), unpacks it
# into a scratch root and runs the unpacked zarnik-cli through a split, a self-rebuild and a
# rebuild. Skips (77) where the Debian tools are missing.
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

# Every tag lintian gives must be listed, with its reason, in the overrides file.
overrides=$(dirname "$0")/lintian-overrides
lintian --tag-display-limit 0 --display-info "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
unexplained=$({ grep -E '^[EW]: ' "$scratch/lintian.log" || true; } | awk '{print $3}' | sort -u |
              while read -r tag; do grep -q "^$tag " "$overrides" || echo "$tag"; done)
[ -z "$unexplained" ] || fail "lintian tags without a justification in $overrides: $unexplained"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/zarnik-cli" ] || fail "the package holds no usr/bin/zarnik-cli"
[ -f "$root/usr/lib/zarnik/Zarnikue.dat" ] || fail "the stubs are not under usr/lib/zarnik"
[ -f "$root/usr/share/doc/zarnik/copyright" ] || fail "the package has no copyright file"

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
