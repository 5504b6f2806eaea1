#!/usr/bin/env bash
# Instruction counts of bench_excel_read under callgrind, which a loaded machine does not disturb: the floor (the
# bare inflate of the sheet part) and the layer (open the workbook, copy every row), with the threads the layer
# inflates on counted in. A smaller sheet keeps the run short; the ratio hardly depends on the number of rows.
#   bench/excel_read.sh [build/release/bench/bench_excel_read] [rows, default 10000]
set -euo pipefail
program=${1:-build/release/bench/bench_excel_read}
rows=${2:-10000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
PELLIMOR_BENCH_ROWS=$rows valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cg" \
    "$program" >"$out/log" 2>&1
main="$out/cg-01"
callgrind_annotate --inclusive=yes "$main" >"$out/main.txt" 2>/dev/null
inclusive() { awk -v f="::$1(" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$out/main.txt"; }
floor=$(inclusive inflateSheet)
floorIsal=$(inclusive inflateSheetIsal)
layer=$(inclusive readThroughLayer)
threads=0
for f in "$out"/cg-*; do
    [ "$f" = "$main" ] && continue
    n=$(awk '/^totals:/ { print $2 }' "$f")
    threads=$((threads + n))
done
total=$((layer + threads))
echo "rows=$rows floor_Ir=$floor layer_Ir=$total (main thread $layer, inflate-ahead threads $threads)"
awk -v a="$total" -v b="$floor" -v c="$floorIsal" \
    'BEGIN { printf "instruction ratio = %.2f (against the ISA-L floor of %d: %.2f)\n", a / b, c, a / c }'
