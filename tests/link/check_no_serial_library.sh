#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor does not load the serial-port library (nor libudev, which it
# pulls in) at its start: it loads the module laserpic-serial, which links
# it, at the first use of a port.
#
#   check_no_serial_library.sh PROGRAM
set -euo pipefail
program=$1
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "check_no_serial_library.sh: no shared libraries listed for $program" >&2; exit 1; }
wrong=$(grep -E '^(libQt6SerialPort|libQt5SerialPort|libudev)\.so' <<<"$needed" || true)
if [ -n "$wrong" ]; then
  echo "$program needs libraries it should load only with a port:"
  echo "$wrong"
  exit 1
fi
echo "$program needs: $(tr '\n' ' ' <<<"$needed")"
