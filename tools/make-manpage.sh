#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a manual page from a program's own --help and --version with
# help2man, plus a hand-written include (files, environment, exit status,
# examples). For laserpic-cli every subcommand's --help becomes a section,
# so new subcommands reach the page without anyone editing it.
#
#   make-manpage.sh PROGRAM INCLUDE OUTPUT LOCALE_DIR
set -euo pipefail
program=$1
include=$2
output=$3
locales=$4

# The help is Russian, so the page's headings should be too. help2man takes
# them from the locale, which a build machine often lacks: the build makes it
# once in LOCALE_DIR (localedef -i ru_RU -f UTF-8) before the pages.
export LOCPATH=$locales
locale=ru_RU.UTF-8
[ -e "$locales/$locale/LC_CTYPE" ] || { echo "make-manpage.sh: no $locale in $locales" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/include.h2m"

# Roff reads a leading dot or quote as a request and a backslash as an escape.
roff_text() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" -e 's/-/\\-/g'; }

if [ "$(basename "$program")" = laserpic-cli ]; then
  {
    echo '[КОМАНДЫ]'
    "$program" --help | sed -n 's/^  laserpic-cli \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p' | sort -u |
      while read -r command; do
        echo ".SS $command"
        echo '.nf'
        "$program" "$command" --help | roff_text
        echo '.fi'
      done
  } >> "$work/include.h2m"
fi
# After the commands, so that they follow the description.
cat "$include" >> "$work/include.h2m"

LC_ALL=$locale help2man --no-info --locale="$locale" --include="$work/include.h2m" \
  --output="$output" "$program"
