#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reading SVG icons against rsvg-convert: for each of 100 Adwaita icons (every
# sixth of the theme's scalable icons in name order), `laserpic-cli convert
# ICON out.fgr` and `rsvg-convert ICON -o out.png` run one after the other, so
# that a busy moment of the machine hits both alike. The processor time (user
# plus system) of each process tree is summed, the helper's included (the
# command line waits for it); the totals and their ratio are printed.
#
#   bench/svg_speed.sh [CLI] [ICON_FOLDER]
#
# CLI is the laserpic-cli to measure (build/laserpic-cli), with its helper
# beside it; ICON_FOLDER defaults to /usr/share/icons/Adwaita/scalable.
# ROUNDS in the environment repeats the whole set (1). See bench/README.md
# for the figures measured.
set -euo pipefail

cli=${1:-build/laserpic-cli}
icons=${2:-/usr/share/icons/Adwaita/scalable}
rounds=${ROUNDS:-1}
[[ -x $cli ]] || { echo "svg_speed.sh: $cli is missing" >&2; exit 2; }
command -v rsvg-convert >/dev/null || { echo "svg_speed.sh: rsvg-convert is missing" >&2; exit 2; }

mapfile -t chosen < <(find "$icons" -name '*.svg' | LC_ALL=C sort | awk 'NR % 6 == 1' | head -n 100)
((${#chosen[@]} == 100)) || { echo "svg_speed.sh: fewer than 100 icons in $icons" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Processor time in milliseconds of one command and what it waited for.
TIMEFORMAT='%3U %3S'
cpu() {
  local t
  t=$({ time "$@" >/dev/null 2>&1; } 2>&1) || true
  awk -v t="$t" 'BEGIN {split(t, f, " "); printf "%d\n", (f[1] + f[2]) * 1000 + 0.5}'
}

ours=0 theirs=0 failed=0
for ((r = 0; r < rounds; ++r)); do
  for icon in "${chosen[@]}"; do
    ours=$((ours + $(cpu "$cli" convert "$icon" "$work/out.fgr")))
    [[ -s $work/out.fgr ]] || failed=$((failed + 1))
    rm -f "$work/out.fgr"
    theirs=$((theirs + $(cpu rsvg-convert "$icon" -o "$work/out.png")))
  done
done

runs=$((100 * rounds))
awk -v o="$ours" -v t="$theirs" -v n="$runs" -v f="$failed" 'BEGIN {
  printf "laserpic-cli convert: %d runs, %.0f ms processor time (%.2f ms a run, %d without a figure)\n", n, o, o / n, f
  printf "rsvg-convert:         %d runs, %.0f ms processor time (%.2f ms a run)\n", n, t, t / n
  printf "ratio: %.2f\n", o / t
}'
