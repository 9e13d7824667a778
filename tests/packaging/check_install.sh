#!/usr/bin/env bash
# Installs the build into a throw-away prefix and checks that the installed
# programs run from there and that the desktop files are well formed.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/laserpic bin/laserpic-cli libexec/laserpic/laserpic-metafile \
         share/applications/laserpic.desktop share/icons/hicolor/scalable/apps/laserpic.svg \
         share/mime/packages/laserpic.xml; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/laserpic" ] && [ -x "$prefix/libexec/laserpic/laserpic-metafile" ]

version=$("$prefix/bin/laserpic-cli" --version)
[[ "$version" == "laserpic-cli "* ]] || { echo "unexpected version line: $version"; exit 1; }

desktop-file-validate "$prefix/share/applications/laserpic.desktop"
# The MIME package compiles, and a .fgr name maps to our type.
update-mime-database "$prefix/share/mime" > /dev/null
grep -q '\*\.fgr' "$prefix/share/mime/globs2"
grep -q 'application/x-laserpic-picture' "$prefix/share/mime/globs2"
echo "installed layout ok"
