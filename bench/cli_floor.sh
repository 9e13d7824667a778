#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# laserpic-cli against the floor: a process that makes a QCoreApplication and
# leaves (cli_floor). Every command and the floor run in turns, ROUNDS rounds,
# so that a busy moment of the machine hits them alike; the medians of the
# wall times and their ratios to the floor's are printed, then the peak
# memory (the largest of the tool and its helper) of a trace of a 2048 x 2048
# picture.
#
#   bench/cli_floor.sh [BUILD_DIR] [CLI]
#
# BUILD_DIR holds bench/cli_floor and bench/cli_pictures (make their targets
# first); CLI is the laserpic-cli to measure (BUILD_DIR/laserpic-cli), with its
# helper beside it. ROUNDS in the environment changes the number of rounds.
# See bench/README.md for the figures measured.
set -euo pipefail

build=${1:-build}
cli=${2:-$build/laserpic-cli}
rounds=${ROUNDS:-15}
floor=$build/bench/cli_floor
pictures=$build/bench/cli_pictures
for program in "$cli" "$floor" "$pictures"; do
  [[ -x $program ]] || { echo "cli_floor.sh: $program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pictures" 1024 "$work/logo1024.png"
"$pictures" 2048 "$work/logo2048.png"
"$cli" text ЛАЗЕР "$work/word.fgr" 2>/dev/null
"$cli" convert "$work/word.fgr" "$work/word.ild"

names=(floor info convert-fgr-ild convert-ild-fgr text trace-1024)
run() {
  case $1 in
    floor) "$floor" ;;
    info) "$cli" info "$work/word.fgr" >/dev/null ;;
    convert-fgr-ild) "$cli" convert "$work/word.fgr" "$work/out.ild" ;;
    convert-ild-fgr) "$cli" convert "$work/word.ild" "$work/out.fgr" ;;
    text) "$cli" text "Лазерное шоу" "$work/text.fgr" 2>/dev/null ;;
    trace-1024) "$cli" trace "$work/logo1024.png" "$work/trace.fgr" ;;
  esac
}

declare -A times
for ((r = 0; r < rounds; ++r)); do
  for name in "${names[@]}"; do
    start=$EPOCHREALTIME
    run "$name"
    end=$EPOCHREALTIME
    times[$name]+="$(( (${end/./} - ${start/./}) )) "
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
floorUs=$(median <<<"${times[floor]}")
printf '%-18s %10s %8s\n' command "median ms" "x floor"
for name in "${names[@]}"; do
  us=$(median <<<"${times[$name]}")
  awk -v n="$name" -v us="$us" -v f="$floorUs" 'BEGIN {printf "%-18s %10.1f %8.2f\n", n, us / 1000, us / f}'
done

peak=$( { /usr/bin/time -f %M "$cli" trace "$work/logo2048.png" "$work/trace2048.fgr" >/dev/null; } 2>&1 | tail -1)
awk -v k="$peak" 'BEGIN {printf "peak memory of trace 2048 x 2048: %.1f MB\n", k / 1024}'
