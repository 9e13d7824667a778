#!/usr/bin/env bash
# Installs the build into a throw-away prefix and checks that the installed
# programs run from there and that the desktop files are well formed.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/laserpic bin/laserpic-cli libexec/laserpic/laserpic-decoder \
         share/applications/laserpic.desktop share/icons/hicolor/scalable/apps/laserpic.svg \
         share/mime/packages/laserpic.xml; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/laserpic" ] && [ -x "$prefix/libexec/laserpic/laserpic-decoder" ]

# Installed programs are stripped, as in the package.
for f in bin/laserpic bin/laserpic-cli libexec/laserpic/laserpic-decoder; do
  sections=$(readelf --section-headers --wide "$prefix/$f")
  if grep -qE '\.(symtab|debug_info) ' <<< "$sections"; then
    echo "not stripped after install: $f"; exit 1
  fi
done

# The installed helper decodes on its own.
magic=$("$prefix/libexec/laserpic/laserpic-decoder" jpeg 16 "$source/src/ui/resources/sample_picture.jpg" | head -c 8)
[ "$magic" = LPRASTER ] || { echo "the installed helper does not decode"; exit 1; }

version=$("$prefix/bin/laserpic-cli" --version)
[[ "$version" == "laserpic-cli "* ]] || { echo "unexpected version line: $version"; exit 1; }

desktop-file-validate "$prefix/share/applications/laserpic.desktop"
# The MIME package compiles, and a .fgr name maps to our type.
update-mime-database "$prefix/share/mime" > /dev/null
grep -q '\*\.fgr' "$prefix/share/mime/globs2"
grep -q 'application/x-laserpic-picture' "$prefix/share/mime/globs2"
echo "installed layout ok"
