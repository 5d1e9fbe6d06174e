#!/usr/bin/env bash
# The split part of bench/run (which makes the data and sets BENCH_*): zarnik-cli split
# against split -b for a plain split, and a compressed split at each level (on every core,
# the default) against gzip -N -c | split -b, alternating the two commands in every round.
# The normal level also runs on one thread and on four, against the same gzip -6 times.
set -euo pipefail
: "${BENCH_DIR:?run bench/run}" "${ZARNIK_CLI:?}" "${BENCH_BIN:?}" "${BENCH_TEXT:?}" "${BENCH_RUNS:=3}"
size=1457664
out=$BENCH_DIR/out
mkdir -p "$out/z" "$out/r"
zt=$BENCH_DIR/tmp  # zarnik's temporary folder (a compressed split no longer uses it)
mkdir -p "$zt"

# timed LABEL CMD: runs CMD (a string for bash -c) on a clean output folder and records
# "seconds peak_kib" in $BENCH_DIR/LABEL.times.
timed() {
    local label=$1 cmd=$2
    rm -rf "$out/z" "$out/r" && mkdir -p "$out/z" "$out/r"
    sync
    if [ "$BENCH_TIME" = gnu ]; then
        /usr/bin/time -f '%e %M' -o "$BENCH_DIR/last.time" bash -c "$cmd"
        cat "$BENCH_DIR/last.time" >>"$BENCH_DIR/$label.times"
    else
        local start end
        start=$(date +%s.%N)
        bash -c "$cmd"
        end=$(date +%s.%N)
        echo "$(echo "$end - $start" | bc) 0" >>"$BENCH_DIR/$label.times"
    fi
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}'; }
peak() { awk 'BEGIN {m=0} {if ($2>m) m=$2} END {printf "%.1f", m/1024}'; }

cases=(plain fastest normal best normal-t1 normal-t4)
gzlevel() { case $1 in fastest) echo 1 ;; normal | normal-t*) echo 6 ;; best) echo 9 ;; esac; }
# The reference each case is measured against (the thread rows share normal's gzip -6 runs).
refof() { case $1 in normal-t*) echo normal ;; *) echo "$1" ;; esac; }

for ((run = 1; run <= BENCH_RUNS; run++)); do
    for c in "${cases[@]}"; do
        if [ "$c" = plain ]; then
            z="'$ZARNIK_CLI' split '$BENCH_BIN' --dest '$out/z' --size $size --overwrite >/dev/null 2>&1"
            r="split -b $size '$BENCH_BIN' '$out/r/x.'"
        else
            threads=""
            case $c in normal-t*) threads="--threads ${c#normal-t}" ;; esac
            z="TMPDIR='$zt' '$ZARNIK_CLI' split '$BENCH_TEXT' --dest '$out/z' --size $size --compress ${c%-t*} $threads --overwrite >/dev/null 2>&1"
            r="gzip -$(gzlevel "$c") -c '$BENCH_TEXT' | split -b $size - '$out/r/x.'"
        fi
        # Alternate which command goes first from round to round.
        if [ "$(refof "$c")" != "$c" ]; then
            timed "$c.zarnik" "$z"
        elif ((run % 2)); then
            timed "$c.zarnik" "$z"; timed "$c.ref" "$r"
        else
            timed "$c.ref" "$r"; timed "$c.zarnik" "$z"
        fi
    done
done
rm -rf "$out"

printf '\n%-22s %10s %10s %7s %12s %12s\n' "split" "zarnik s" "tool s" "ratio" "zarnik MiB" "tool MiB"
for c in "${cases[@]}"; do
    zm=$(median <"$BENCH_DIR/$c.zarnik.times")
    rm_=$(median <"$BENCH_DIR/$(refof "$c").ref.times")
    ratio=$(awk -v a="$zm" -v b="$rm_" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    case $c in
        plain) name="plain vs split -b" ;;
        normal-t*) name="normal ${c#normal-t} thr vs gzip -6" ;;
        *) name="$c vs gzip -$(gzlevel "$c")" ;;
    esac
    printf '%-22s %10s %10s %7s %12s %12s\n' "$name" "$zm" "$rm_" "${ratio}x" \
        "$(peak <"$BENCH_DIR/$c.zarnik.times")" "$(peak <"$BENCH_DIR/$(refof "$c").ref.times")"
done
echo "(medians of $BENCH_RUNS runs, warm cache, compressed rows on $(nproc) threads unless named;"
echo " targets: plain <= 0.80x, compressed <= 0.60x, peak <= 64 MiB; load at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
