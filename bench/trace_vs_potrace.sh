#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# laserpic-cli trace against the potrace program, in instructions (valgrind's
# cachegrind, "I refs"), which the load of the machine does not change. For
# each SIDE the sample logo is written as a 1-bit PNG and as a PBM of the
# same bitmap; ours is the whole `laserpic-cli trace LOGO.png OUT.fgr` (the
# tool and its helper: start, decode, trace, fit, write), the anchor is
# `potrace -s LOGO.pbm` (read, trace, write an SVG). Prints both and their
# ratio.
#
#   bench/trace_vs_potrace.sh [BUILD_DIR] [CLI]
#
# BUILD_DIR holds bench/cli_pictures and bench/trace_in_process (make their
# targets first); CLI is the laserpic-cli to measure (BUILD_DIR/laserpic-cli),
# with its helper beside it. SIDES in the environment changes the sizes
# (default "1024 4096"), KINDS the PNGs ("1-bit colour"), IN_PROCESS the program that does the helper's work.
# See bench/README.md for the figures measured.
set -euo pipefail

build=${1:-build}
cli=${2:-$build/laserpic-cli}
sides=${SIDES:-1024 4096}
kinds=${KINDS:-1-bit colour}
pictures=$build/bench/cli_pictures
inProcess=${IN_PROCESS:-$build/bench/trace_in_process}
for program in "$cli" "$pictures" "$inProcess"; do
  [[ -x $program ]] || { echo "trace_vs_potrace.sh: $program is missing" >&2; exit 2; }
done
command -v valgrind >/dev/null && command -v potrace >/dev/null ||
  { echo "trace_vs_potrace.sh: needs valgrind and potrace" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions of a command, and with --children of every program it
# starts too, summed.
instructions() {
  local children=no
  [[ $1 == --children ]] && { children=yes; shift; }
  local logs=$work/logs
  rm -rf "$logs" && mkdir "$logs"
  valgrind --tool=cachegrind --cache-sim=no --trace-children=$children \
    --cachegrind-out-file=/dev/null --log-file="$logs/%p.log" "$@" >/dev/null 2>&1 ||
    { echo "trace_vs_potrace.sh: failed under valgrind: $*" >&2; cat "$logs"/*.log >&2; exit 1; }
  cat "$logs"/*.log | awk '/I *refs:/ {gsub(",", "", $NF); sum += $NF} END {printf "%.0f\n", sum}'
}

# Valgrind cannot follow the helper into its sandbox (it refuses to run
# without its filters), so ours is the tool as valgrind sees it, its helper
# running outside, plus the helper's work in trace_in_process.
printf '%-6s %-6s %14s %14s %14s %14s %7s\n' side png "laserpic-cli" "helper's work" ours potrace ratio
for side in $sides; do
  "$pictures" "$side" "$work/logo.pbm" --mono
  anchor=$(instructions potrace -s -o "$work/logo.svg" "$work/logo.pbm")
  for kind in $kinds; do
    if [[ $kind == 1-bit ]]; then
      "$pictures" "$side" "$work/logo.png" --mono
    else
      "$pictures" "$side" "$work/logo.png"
    fi
    tool=$(instructions "$cli" trace "$work/logo.png" "$work/logo.fgr")
    helper=$(instructions "$inProcess" "$work/logo.png")
    awk -v s="$side" -v k="$kind" -v t="$tool" -v h="$helper" -v a="$anchor" \
      'BEGIN {printf "%-6s %-6s %14.0f %14.0f %14.0f %14.0f %7.2f\n", s, k, t, h, t + h, a, (t + h) / a}'
  done
done
