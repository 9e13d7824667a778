#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a throw-away prefix and checks that the installed
# programs run from there and that the desktop files are well formed.
set -euo pipefail
build=$1
source=$2
load_module=$3  # loads a module as a program does
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
module=
for candidate in "$prefix"/lib/*/laserpic/laserpic-serial.so "$prefix"/lib/laserpic/laserpic-serial.so; do
  [ -f "$candidate" ] && { module=${candidate#"$prefix"/}; break; }
done
[ -n "$module" ] || { echo "missing after install: the serial-port module laserpic-serial.so"; exit 1; }
for f in bin/laserpic bin/laserpic-cli libexec/laserpic/laserpic-decoder \
         share/applications/laserpic.desktop share/icons/hicolor/scalable/apps/laserpic.svg \
         share/mime/packages/laserpic.xml share/man/man1/laserpic.1.gz share/man/man1/laserpic-cli.1.gz \
         share/doc/laserpic/copyright share/doc/laserpic/changelog.gz \
         share/bash-completion/completions/laserpic-cli; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/laserpic" ] && [ -x "$prefix/libexec/laserpic/laserpic-decoder" ]

# Installed programs and the module are stripped, as in the package.
for f in bin/laserpic bin/laserpic-cli libexec/laserpic/laserpic-decoder "$module"; do
  sections=$(readelf --section-headers --wide "$prefix/$f")
  if grep -qE '\.(symtab|debug_info) ' <<< "$sections"; then
    echo "not stripped after install: $f"; exit 1
  fi
done

# The installed helper decodes on its own.
magic=$("$prefix/libexec/laserpic/laserpic-decoder" jpeg 16 "$source/src/ui/resources/sample_picture.jpg" | head -c 8)
[ "$magic" = LPRASTER ] || { echo "the installed helper does not decode"; exit 1; }

# The module is no program; it loads and offers its one entry point.
[ ! -x "$prefix/$module" ] || { echo "the module is executable: $module"; exit 1; }
exported=$(nm -D --defined-only "$prefix/$module" | awk '$2 == "T" { print $3 }')
[ "$exported" = laserpic_serial_module ] || { echo "the module exports: $exported"; exit 1; }
"$load_module" "$prefix/$module" laserpic_serial_module ||
  { echo "the installed module does not load"; exit 1; }

version=$("$prefix/bin/laserpic-cli" --version)
[[ "$version" == "laserpic-cli "* ]] || { echo "unexpected version line: $version"; exit 1; }

desktop-file-validate "$prefix/share/applications/laserpic.desktop"
# The MIME package compiles, and a .fgr name maps to our type.
update-mime-database "$prefix/share/mime" > /dev/null
grep -q '\*\.fgr' "$prefix/share/mime/globs2"
grep -q 'application/x-laserpic-picture' "$prefix/share/mime/globs2"
# The manual pages and the changelog are whole gzip streams, and the pages
# name every subcommand the program lists.
gzip -t "$prefix/share/man/man1/laserpic.1.gz" "$prefix/share/doc/laserpic/changelog.gz"
page=$(gzip -dc "$prefix/share/man/man1/laserpic-cli.1.gz")
for command in $("$prefix/bin/laserpic-cli" --help | sed -n 's/^  laserpic-cli \([a-z][a-z-]*\).*/\1/p'); do
  grep -q "^\.SS $command\$" <<< "$page" || { echo "the manual page lacks $command"; exit 1; }
done

# The completion offers the subcommands once bash-completion has loaded it.
offered=$(PATH="$prefix/bin:$PATH" bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1/share/bash-completion/completions/laserpic-cli"
  COMP_WORDS=(laserpic-cli con); COMP_CWORD=1; COMP_LINE="laserpic-cli con"; COMP_POINT=${#COMP_LINE}
  _laserpic_cli laserpic-cli con laserpic-cli
  echo "${COMPREPLY[*]}"' _ "$prefix")
[ "$offered" = convert ] || { echo "completion of \"con\" gave: $offered"; exit 1; }
echo "installed layout ok"
