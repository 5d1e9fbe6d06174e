#!/usr/bin/env bash
# Times the rebuild and compare paths of zarnik-cli against the standard tools on the same
# data, warm cache, runs alternating: a stored rebuild against `cat` of the same portions,
# a compressed rebuild against `gzip -dc`, and `zarnik-cli compare` against `cmp`.
# Prints medians, ratios and peak memory (max RSS).
#   bench/rebuild.sh [SIZE_MIB] [RUNS]       (defaults 200 and 5)
# ZARNIK_CLI may name the program; otherwise build/bin/zarnik-cli of this tree is used.
# Called by bench/run without arguments, it uses that run's text data ($BENCH_TEXT), its
# folder ($BENCH_DIR) and its number of runs ($BENCH_RUNS).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size_mib=${1:-200}
runs=${2:-${BENCH_RUNS:-5}}
cli=${ZARNIK_CLI:-$top/build/bin/zarnik-cli}
[ -x "$cli" ] || { echo "no $cli: build first (scripts/build)" >&2; exit 1; }
work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/zarnik-bench-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
portion=1457664

# Source: a quarter random bytes, the rest text that compresses about as office files do.
src=$work/SOURCE.DAT
if [ $# -eq 0 ] && [ -s "${BENCH_TEXT:-}" ]; then
    ln -s "$BENCH_TEXT" "$src"
    size_mib=$(($(stat -L -c %s "$src") / 1048576))
else
    {
        head -c $((size_mib * 1048576 / 4)) /dev/urandom
        # seq stops on SIGPIPE once head has enough.
        (seq 1 1000000000 || true) | head -c $((size_mib * 1048576 - size_mib * 1048576 / 4))
    } >"$src"
fi
bytes=$(stat -L -c %s "$src")

# Cuts `stream` into a set named BASE.1, BASE.2 ... behind `header`, marker at the end.
make_set() {
    local header=$1 stream=$2 dir=$3 base=$4
    mkdir -p "$dir"
    local hlen
    hlen=$(stat -c %s "$header")
    { cat "$header"; head -c $((portion - hlen)) "$stream"; } >"$dir/$base.1"
    tail -c +$((portion - hlen + 1)) "$stream" | split -b $portion -a 5 -d --numeric-suffixes=2 - "$dir/$base.p"
    local f n last=$dir/$base.1
    for f in "$dir/$base".p*; do
        [ -e "$f" ] || continue
        n=$((10#${f##*.p}))
        mv "$f" "$dir/$base.$n"
        last=$dir/$base.$n
    done
    printf 'Zarnik, End of File' >>"$last"
}

header_of() { # path size flag
    printf '\xed%s\x1a%s\x1a' "$1" "$2"
    printf "\\x$3"
}

header_of "$src" "$bytes" 00 >"$work/h.plain"
make_set "$work/h.plain" "$src" "$work/plain" SOURCE.DAT
header_of "$src" "$bytes" 01 >"$work/h.zlib"
python3 - "$src" "$work/src.zlib" <<'PY'
import sys, zlib
c = zlib.compressobj(6)
with open(sys.argv[1], 'rb') as i, open(sys.argv[2], 'wb') as o:
    while (b := i.read(1 << 20)):
        o.write(c.compress(b))
    o.write(c.flush())
PY
make_set "$work/h.zlib" "$work/src.zlib" "$work/zlib" SOURCE.DAT
gzip -6 -c "$src" >"$work/src.gz"
plain_portions=$(ls "$work/plain" | sort -t. -k3 -n | sed "s|^|$work/plain/|")
out=$work/out

# measure NAME COMMAND...: appends "seconds maxrss_kib" to $work/NAME.times
measure() {
    local name=$1
    shift
    /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null 2>&1 || { echo "$name failed" >&2; exit 1; }
    cat "$work/t" >>"$work/$name.times"
}

run_all() {
    # shellcheck disable=SC2086
    measure cat sh -c "cat $(echo $plain_portions) >'$out.cat'"
    measure rebuild "$cli" rebuild "$work/plain/SOURCE.DAT.1" --output "$out.plain" --overwrite
    measure gzip sh -c "gzip -dc '$work/src.gz' >'$out.gz'"
    measure rebuildz "$cli" rebuild "$work/zlib/SOURCE.DAT.1" --output "$out.zlib" --overwrite
    measure cmp cmp "$src" "$out.plain"
    measure compare "$cli" compare "$src" "$out.plain"
}

run_all # warm the cache
rm -f "$work"/*.times
for _ in $(seq "$runs"); do run_all; done
cmp -s "$src" "$out.plain" && cmp -s "$src" "$out.zlib" || { echo "rebuilt data differs!" >&2; exit 1; }

median() { sort -n "$work/$1.times" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
peak() { sort -k2 -n "$work/$1.times" | tail -1 | awk '{print $2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.2f" : "n/a"), (b > 0 ? a / b : 0)}'; }

printf 'rebuild/compare benchmark: %s MiB, %s runs, %s portions\n' "$size_mib" "$runs" "$(ls "$work/plain" | wc -l)"
printf '%-34s %8s %8s %10s %10s\n' "" "zarnik" "tool" "ratio" "peak KiB"
row() { # label ours tool target
    local a b
    a=$(median "$2")
    b=$(median "$3")
    printf '%-34s %7ss %7ss %6sx/%-4s %5s/%s\n' "$1" "$a" "$b" "$(ratio "$a" "$b")" "$4" "$(peak "$2")" "$(peak "$3")"
}
row "stored rebuild vs cat" rebuild cat 0.9
row "compressed rebuild vs gzip -dc" rebuildz gzip 0.8
row "compare vs cmp" compare cmp 0.3
