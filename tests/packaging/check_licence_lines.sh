#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file names its licence near its top, so a file copied out of
# the tree still says under which terms it may be used.
set -euo pipefail
source=$1
cd "$source"
missing=$(find CMakeLists.txt Makefile .ci src tests bench fuzz tools cmake data -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt -o -name '*.cmake' -o -name '*.sh' \
     -o -name '*.svg' -o -name run -o -name Makefile -o -path data/completion/laserpic-cli \) -print |
  while read -r f; do
    head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$f"
  done)
if [ -n "$missing" ]; then
  echo "files without an SPDX-License-Identifier line:"
  echo "$missing"
  exit 1
fi
echo "every source file names its licence"
