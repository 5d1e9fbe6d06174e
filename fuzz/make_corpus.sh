#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the seed corpus of the fuzz targets into fuzz/corpus/ from sets that zarnik-cli makes:
# compressed, self-rebuilding, with a checksum file, and plain. zarnik-cli splits only files
# larger than a portion (60,000 bytes at least), so its plain sets are too large for seeds of
# the whole-set targets: the small plain sets and the format 1.0 one (which nothing writes any
# more) are put together here in the same layout, with the header of zarnik-cli's plain set.
# Usage: fuzz/make_corpus.sh [ZARNIK-CLI]   (default: build/bin/zarnik-cli)
#
# The rebuild and verify targets read a set packed as in fuzz/fuzz_support.h (UnpackSet): an
# options byte, then per file a tag byte, a two-byte little-endian length and the bytes. A
# self-rebuilding first portion goes in without its stub: the targets put a 64-byte stand-in
# in front and give the readers a stub data file of that size.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$top/build/bin/zarnik-cli}
stub_size=$(stat -c %s "$(dirname "$cli")/Zarnikue.dat")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$top/fuzz/corpus
rm -rf "$out"
mkdir -p "$out/header_fuzz" "$out/sealed_header_fuzz" "$out/probe_fuzz" "$out/rebuild_fuzz" "$out/verify_fuzz" "$out/stub_fuzz" "$out/par2_fuzz"

# Deterministic originals: 65 KB that compress to under 3 KB, and a small one for the sets
# put together here.
for i in $(seq 1 60); do printf '%s' "$i" | sha256sum; done >"$work/small"
for i in $(seq 1 16); do cat "$work/small"; done >"$work/large"

# shellcheck disable=SC2059 # the escape of the byte is the format
byte() { printf "\\x$(printf '%02x' "$1")"; }
# A record of the packed set: tag, length, bytes of the file.
record() {
    local size
    size=$(stat -c %s "$2")
    byte "$1"
    byte $((size & 255))
    byte $((size >> 8))
    cat "$2"
}
# split NAME-OF-SEED ORIGINAL OPTIONS...: a set of the original, named NAME.*, in $work/NAME-OF-SEED.
split() {
    local seed=$1 original=$2
    shift 2
    mkdir -p "$work/$seed"
    cp "$work/$original" "$work/$seed/NAME"
    (cd "$work/$seed" && "$cli" split NAME --size 60000 --quiet "$@" >/dev/null)
    rm "$work/$seed/NAME"
    if [ -f "$work/$seed/NAME.exe" ]; then
        tail -c +$((stub_size + 1)) "$work/$seed/NAME.exe" >"$work/$seed/exe"
        mv "$work/$seed/exe" "$work/$seed/NAME.exe"
    fi
}
# recut SEED: the one-portion set cut again into three portions at arbitrary places, as any
# reader must take them.
recut() {
    local dir=$work/$1 first=$work/$1/NAME.1 size header
    size=$(stat -c %s "$first")
    header=$(grep -abo $'\x1a' "$first" | sed -n 2p | cut -d: -f1)
    header=$((header + 2))
    head -c "$header" "$first" >"$dir/h"
    tail -c +$((header + 1)) "$first" >"$dir/d"
    local data=$((size - header))
    head -c $((data / 3)) "$dir/d" | cat "$dir/h" - >"$dir/NAME.1.new"
    tail -c +$((data / 3 + 1)) "$dir/d" | head -c $((data / 3)) >"$dir/NAME.2"
    tail -c +$((2 * (data / 3) + 1)) "$dir/d" >"$dir/NAME.3"
    mv "$dir/NAME.1.new" "$dir/NAME.1"
    rm "$dir/h" "$dir/d"
}

# A small stored set: zarnik-cli's header of a plain set with the small original's size.
# assemble SEED FIRST-BYTE FLAG-BYTES: marker, stored path, size, flag (none for format 1.0),
# data, end marker.
split bigplain large
storedpath=$(head -c 4096 "$work/bigplain/NAME.1" | tail -c +2 | cut -s -d $'\x1a' -f1)
assemble() {
    mkdir -p "$work/$1"
    { byte "$2"; printf '%s' "$storedpath"; byte 26; printf '%s' "$(stat -c %s "$work/small")"; byte 26
      [ -n "$3" ] && byte "$3"; cat "$work/small"; printf 'Zarnik, End of File'; } >"$work/$1/$4"
}
assemble plain 237 0 NAME.1
assemble plain3 237 0 NAME.1
recut plain3
assemble self 237 0 NAME.exe
assemble old 236 "" NAME.1
split compressed large --compress normal
split selfcompressed large --self-rebuilding --compress best
split checksum large --compress fastest --checksum
split compressed3 large --compress fastest
recut compressed3

for seed in bigplain plain compressed self selfcompressed checksum plain3 compressed3 old; do
    dir=$work/$seed
    first=$dir/NAME.1
    [ -f "$first" ] || first=$dir/NAME.exe
    head -c 96 "$first" >"$out/header_fuzz/$seed"
    # The probe target's first byte names the candidate: 0 NAME.1, 1 NAME.exe.
    { if [ -f "$dir/NAME.1" ]; then byte 0; else byte 1; fi; head -c 512 "$first"; } >"$out/probe_fuzz/$seed"
    # The self-rebuilder's reader: the two fields behind the marker, then the program's name.
    fields=$(head -c 4096 "$first" | grep -abo $'\x1a' | sed -n 2p | cut -d: -f1)
    { head -c "$fields" "$first" | tail -c +2; byte 26; printf 'NAME.exe'; } >"$out/stub_fuzz/$seed"
    [ "$seed" = bigplain ] && continue
    {
        byte 0
        if [ -f "$dir/NAME.1" ]; then record 1 "$dir/NAME.1"; else record 0 "$dir/NAME.exe"; fi
        for n in 2 3 4 5 6 7 8 9; do
            [ -f "$dir/NAME.$n" ] && record "$n" "$dir/NAME.$n"
        done
        [ -f "$dir/NAME.sha256" ] && record 10 "$dir/NAME.sha256"
        true
    } >"$out/rebuild_fuzz/$seed"
    cp "$out/rebuild_fuzz/$seed" "$out/verify_fuzz/$seed"
done
# A compare, and a build into a file named by the person, of the three-portion set.
{ byte 1; tail -c +2 "$out/rebuild_fuzz/plain3"; } >"$out/rebuild_fuzz/compare3"
{ byte 4; tail -c +2 "$out/rebuild_fuzz/compressed3"; } >"$out/rebuild_fuzz/named3"
# The recovery files' reader: the description alone, and the start of a volume (its first
# recovery slice cut short, the fuzzer's runs being short) with the description behind it.
split recovery large --recovery 1p
cp "$work/recovery/NAME.par2" "$out/par2_fuzz/index"
volume=$(ls "$work/recovery"/NAME.vol*.par2 | head -1)
{ head -c 2048 "$volume"; cat "$work/recovery/NAME.par2"; } >"$out/par2_fuzz/volume"
# The sealed header's reader: the first bytes of a password-protected first portion, stored
# and compressed (at the split's own key derivation cost, which the target decodes but does not
# pay).
printf 'fuzz' >"$work/password"
for kind in stored compressed; do
    mkdir -p "$work/sealed-$kind"
    extra=()
    [ "$kind" = compressed ] && extra=(--compress normal)
    "$cli" --quiet split "$work/large" --size 60000 -d "$work/sealed-$kind" --password-file="$work/password" "${extra[@]}"
    head -c 512 "$work/sealed-$kind/large.1" >"$out/sealed_header_fuzz/$kind"
done
du -sh "$out"
