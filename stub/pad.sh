#!/bin/sh
# SPDX-License-Identifier: MIT
# Copies a built stub to its data file and pads it with zeros to the size the stub was
# compiled to expect: the header of a self-rebuilding portion starts at that offset.
# Any further arguments are the sizes of the other stub data files: readers try those offsets
# too, so none below this file's size may hold a header marker: 0xED, or 0xEE (sealed sets).
set -eu
in=$1 out=$2 size=$3
shift 3
actual=$(stat -c %s "$in")
if [ "$actual" -gt "$size" ]; then
    echo "stub $in is $actual bytes, more than its padded size $size" >&2
    exit 1
fi
cp "$in" "$out.tmp"
truncate -s "$size" "$out.tmp"
for other in "$@"; do
    [ "$other" -lt "$size" ] || continue
    byte=$(od -An -tu1 -j "$other" -N1 "$out.tmp" | tr -d ' ')
    if [ "$byte" = 237 ] || [ "$byte" = 238 ]; then
        rm -f "$out.tmp"
        echo "stub $in holds a header marker ($byte) at offset $other, the size of another stub data file" >&2
        exit 1
    fi
done
chmod 644 "$out.tmp"
mv "$out.tmp" "$out"
