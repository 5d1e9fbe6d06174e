#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Linux self-rebuilders ask nothing of the recipient's system: no program interpreter and
# no shared library in any of the six data files (two of them for password-protected sets),
# and each one runs. Skipped (77) when the
# build linked them dynamically, for want of musl.
# Arguments: BIN_DIR STATIC (ON or OFF, how the build linked them)
set -euo pipefail
bin=$1 static=$2
if [ "$static" != ON ]; then
    echo "SKIP: the Linux self-rebuilders are linked dynamically in this build (no musl-tools, or ZARNIK_STATIC_STUBS=OFF)"
    exit 77
fi
command -v readelf >/dev/null 2>&1 || { echo "SKIP: readelf is not installed"; exit 77; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in Zarnikue Zarnikuf Zarnikce Zarnikcf Zarnikse Zarniksf; do
    data=$bin/$name.dat
    [ -f "$data" ] || fail "$data is missing"
    header=$(readelf -hW "$data") || fail "$name.dat is no ELF program"
    grep -q 'Type: *EXEC' <<<"$header" || fail "$name.dat is not a static executable: $(grep 'Type:' <<<"$header")"
    segments=$(readelf -lW "$data")
    ! grep -q 'INTERP' <<<"$segments" || fail "$name.dat asks for a program interpreter"
    ! grep -q 'DYNAMIC' <<<"$segments" || fail "$name.dat has a dynamic segment"
    dynamic=$(readelf -dW "$data")
    ! grep -q 'NEEDED' <<<"$dynamic" || fail "$name.dat needs shared libraries: $(grep NEEDED <<<"$dynamic")"
    # It starts, alone and without a set behind it, and says so in its language.
    cp "$data" "$scratch/$name.exe"
    chmod 755 "$scratch/$name.exe"
    rc=0
    "$scratch/$name.exe" </dev/null >"$scratch/out" 2>&1 || rc=$?
    [ "$rc" -eq 1 ] || fail "$name.dat ended with $rc: $(cat "$scratch/out")"
    grep -Eq 'Zarnik' "$scratch/out" || fail "$name.dat said: $(cat "$scratch/out")"
    echo "$name.dat: static, $(stat -c %s "$data") bytes"
done
echo "static stubs test passed"
