#!/usr/bin/env bash
# The split part of bench/run (which makes the data and sets BENCH_*): zarnik-cli split
# against split -b for a plain split, and a compressed split at each level against
# gzip -N -c | split -b, alternating the two commands in every round.
set -euo pipefail
: "${BENCH_DIR:?run bench/run}" "${ZARNIK_CLI:?}" "${BENCH_BIN:?}" "${BENCH_TEXT:?}" "${BENCH_RUNS:=3}"
size=1457664
out=$BENCH_DIR/out
mkdir -p "$out/z" "$out/r"
zt=$BENCH_DIR/tmp  # zarnik's staging folder, on the same disk as the outputs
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

cases=(plain fastest normal best)
gzlevel() { case $1 in fastest) echo 1 ;; normal) echo 6 ;; best) echo 9 ;; esac; }

for ((run = 1; run <= BENCH_RUNS; run++)); do
    for c in "${cases[@]}"; do
        if [ "$c" = plain ]; then
            z="'$ZARNIK_CLI' split '$BENCH_BIN' --dest '$out/z' --size $size --overwrite 2>/dev/null"
            r="split -b $size '$BENCH_BIN' '$out/r/x.'"
        else
            z="TMPDIR='$zt' '$ZARNIK_CLI' split '$BENCH_TEXT' --dest '$out/z' --size $size --compress $c --overwrite 2>/dev/null"
            r="gzip -$(gzlevel "$c") -c '$BENCH_TEXT' | split -b $size - '$out/r/x.'"
        fi
        # Alternate which command goes first from round to round.
        if ((run % 2)); then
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
    rm_=$(median <"$BENCH_DIR/$c.ref.times")
    ratio=$(awk -v a="$zm" -v b="$rm_" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    if [ "$c" = plain ]; then name="plain vs split -b"; else name="$c vs gzip -$(gzlevel "$c")"; fi
    printf '%-22s %10s %10s %7s %12s %12s\n' "$name" "$zm" "$rm_" "${ratio}x" \
        "$(peak <"$BENCH_DIR/$c.zarnik.times")" "$(peak <"$BENCH_DIR/$c.ref.times")"
done
echo "(medians of $BENCH_RUNS runs, warm cache; targets: plain <= 0.80x, compressed <= 1.00x, peak < 32 MiB)"
