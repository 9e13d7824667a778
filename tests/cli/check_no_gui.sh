#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# laserpic-cli loads no Qt module beyond Core and SerialPort and nothing of
# the graphics stack: each shared library it names costs every run its
# loading, and the GUI library pulls in some thirty more.
#
#   check_no_gui.sh PROGRAM
set -euo pipefail
program=$1
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "check_no_gui.sh: no shared libraries listed for $program" >&2; exit 1; }
wrong=$(grep -E '^(libQt6|libQt5|libEGL|libGL|libOpenGL|libX11|libxcb|libxkbcommon|libfontconfig|libfreetype|libharfbuzz|libpng|libjpeg|libmd4c|libwayland)' \
  <<<"$needed" | grep -vE '^libQt6(Core|SerialPort)\.so' || true)
if [ -n "$wrong" ]; then
  echo "$program needs libraries it should not:"
  echo "$wrong"
  exit 1
fi
echo "$program needs: $(tr '\n' ' ' <<<"$needed")"
