#!/bin/sh
# Copies a built stub to its data file and pads it with zeros to the size the stub was
# compiled to expect: the header of a self-rebuilding portion starts at that offset.
set -eu
in=$1 out=$2 size=$3
actual=$(stat -c %s "$in")
if [ "$actual" -gt "$size" ]; then
    echo "stub $in is $actual bytes, more than its padded size $size" >&2
    exit 1
fi
cp "$in" "$out.tmp"
truncate -s "$size" "$out.tmp"
chmod 644 "$out.tmp"
mv "$out.tmp" "$out"
