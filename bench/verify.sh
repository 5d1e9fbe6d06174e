#!/usr/bin/env bash
# Times zarnik-cli verify and split --checksum against the standard tools on the same data,
# warm cache, runs alternating: verify of a stored set against `cat` of its portions into
# /dev/null, verify of a set with a checksum file against `sha256sum -c`, and a split with
# --checksum against `split -b` followed by `openssl dgst -sha256`. Prints medians and ratios.
#   bench/verify.sh [SIZE_MIB] [RUNS]       (defaults 200 and 5)
# Called by bench/run without arguments, it uses that run's incompressible data ($BENCH_BIN),
# its folder ($BENCH_DIR) and its number of runs ($BENCH_RUNS).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
size_mib=${1:-200}
runs=${2:-${BENCH_RUNS:-5}}
cli=${ZARNIK_CLI:-$top/build/bin/zarnik-cli}
[ -x "$cli" ] || { echo "no $cli: build first (scripts/build)" >&2; exit 1; }
work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/zarnik-bench-verify.XXXXXX")
trap 'rm -rf "$work"' EXIT
portion=1457664

src=$work/SOURCE.DAT
if [ $# -eq 0 ] && [ -s "${BENCH_BIN:-}" ]; then
    ln -s "$BENCH_BIN" "$src"
    size_mib=$(($(stat -L -c %s "$src") / 1048576))
else
    head -c $((size_mib * 1048576)) /dev/urandom >"$src"
fi
mkdir -p "$work/set" "$work/sums" "$work/out" "$work/cut"
"$cli" split "$src" --dest "$work/set" --size $portion >/dev/null 2>&1
"$cli" split "$src" --dest "$work/sums" --size $portion --checksum >/dev/null 2>&1

measure() { # label command...
    local t0 t1
    t0=$(date +%s.%N)
    "${@:2}" >/dev/null 2>&1
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", b - a}' >>"$work/$1.times"
}

run_all() {
    rm -f "$work"/cut/*
    measure splitsum "$cli" split "$src" --dest "$work/out" --size $portion --checksum --overwrite
    measure tools sh -c "split -b $portion '$src' '$work/cut/x' && openssl dgst -sha256 '$src'"
    measure verify "$cli" verify "$work/set/SOURCE.DAT.1"
    measure cat sh -c "cat '$work'/set/SOURCE.DAT.[0-9]* >/dev/null"
    measure verifysum "$cli" verify "$work/sums/SOURCE.DAT.1"
    measure sha256sum sh -c "cd '$work/sums' && sha256sum --quiet -c SOURCE.DAT.sha256"
}

measure verify "$cli" verify "$work/set/SOURCE.DAT.1" # warm the cache
rm -f "$work"/*.times
for _ in $(seq "$runs"); do run_all; done

median() { sort -n "$work/$1.times" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.2f" : "n/a"), (b > 0 ? a / b : 0)}'; }

printf 'verify benchmark: %s MiB, %s runs, %s portions\n' "$size_mib" "$runs" "$(ls "$work/sums" | wc -l)"
printf '%-52s %8s %8s %10s\n' "" "zarnik" "tool" "ratio"
row() { # label ours tool target
    local a b
    a=$(median "$2")
    b=$(median "$3")
    printf '%-52s %7ss %7ss %6sx/%-4s\n' "$1" "$a" "$b" "$(ratio "$a" "$b")" "$4"
}
row "split --checksum vs split -b + openssl dgst -sha256" splitsum tools 1.0
row "verify stored (no checksum) vs cat" verify cat 1.25
row "verify with checksum vs sha256sum -c" verifysum sha256sum ""
