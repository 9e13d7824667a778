#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The fitter's speed, each figure against its anchor in one run:
#  - instructions (callgrind's count, so a busy machine does not change it)
#    of one fit of each icon, counted inside fitDrawing only, and of its
#    stray measure alone, against a whole start of `laserpic-cli info` of a
#    .fgr file;
#  - processor time of fitting scattered lines (bench_shapes, without the
#    time bound) at 10,000, 100,000 and 1,000,000 lines, medians of ROUNDS
#    runs, and the ratio per tenfold (linear would be 10).
#
#   bench/fit_speed.sh [BUILD_DIR] [ICON.svg...]
#
# BUILD_DIR holds laserpic-cli, bench/fit_cost and bench/bench_shapes (make
# those targets first). Without icons, four Adwaita icons are fitted. ROUNDS
# in the environment changes the number of runs (3). See bench/README.md for
# the figures measured.
set -euo pipefail

build=${1:-build}
shift || true
icons=("$@")
if ((${#icons[@]} == 0)); then
  adwaita=/usr/share/icons/Adwaita/scalable
  icons=("$adwaita/actions/document-open-symbolic.svg" "$adwaita/actions/edit-copy-symbolic.svg"
         "$adwaita/actions/go-home-symbolic.svg" "$adwaita/places/folder-symbolic.svg")
fi
cli=$build/laserpic-cli
cost=$build/bench/fit_cost
shapes=$build/bench/bench_shapes
for program in "$cli" "$cost" "$shapes"; do
  [[ -x $program ]] || { echo "fit_speed.sh: $program is missing" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "fit_speed.sh: valgrind is missing" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" text ЛАЗЕР "$work/word.fgr" 2>/dev/null

# Instructions callgrind counted for a command, inside the functions named
# by the toggles when there are any.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

floor=$(instructions "$cli" info "$work/word.fgr")
printf 'laserpic-cli info: %.2f M instructions\n' "$(awk -v n="$floor" 'BEGIN {print n / 1e6}')"
printf '%-40s %10s %8s %10s %8s\n' icon "fit M" "x info" "stray M" "x info"
for icon in "${icons[@]}"; do
  fit=$(instructions --toggle-collect='laserpic::shapes::fitDrawing*' "$cost" "$icon")
  stray=$(instructions --toggle-collect='laserpic::shapes::fit::StrayMeter::*' "$cost" "$icon")
  awk -v name="$(basename "$icon")" -v fit="$fit" -v stray="$stray" -v floor="$floor" \
    'BEGIN {printf "%-40s %10.2f %8.2f %10.2f %8.2f\n", name, fit / 1e6, fit / floor, stray / 1e6, stray / floor}'
done

echo
"$shapes" --benchmark_filter='BM_FitScatteredLines/(10000|100000|1000000)$' --benchmark_min_time=0.000001 \
  --benchmark_repetitions="${ROUNDS:-3}" --benchmark_report_aggregates_only=true --benchmark_format=csv \
  2>/dev/null | awk -F, '
    /^"?BM_FitScatteredLines/ {
      name = $1; gsub(/"/, "", name)
      if (name ~ /_(mean|stddev|cv)$/) next  # one run has no median: its own line stands
      split(name, parts, "/"); lines = parts[2]; sub(/_median$/, "", lines)
      cpu[++n] = $4; count[n] = lines
    }
    END {
      printf "%-12s %14s %12s\n", "lines", "cpu ms", "x decade"
      for (i = 1; i <= n; ++i)
        if (i == 1) printf "%-12s %14.1f %12s\n", count[i], cpu[i], "-"
        else printf "%-12s %14.1f %12.2f\n", count[i], cpu[i], cpu[i] / cpu[i - 1]
    }'
