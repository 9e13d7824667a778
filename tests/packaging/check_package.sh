#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks that it carries every installed file.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/laserpic_*.deb)
listing=$(dpkg-deb -c "$deb")
grep -qE ' \./usr/lib/[^/]+/laserpic/laserpic-serial\.so$' <<< "$listing" ||
  { echo "missing from the package: the serial-port module"; echo "$listing"; exit 1; }
for f in usr/bin/laserpic usr/bin/laserpic-cli usr/libexec/laserpic/laserpic-decoder \
         usr/share/applications/laserpic.desktop usr/share/icons/hicolor/scalable/apps/laserpic.svg \
         usr/share/mime/packages/laserpic.xml usr/share/man/man1/laserpic.1.gz \
         usr/share/man/man1/laserpic-cli.1.gz usr/share/doc/laserpic/copyright \
         usr/share/doc/laserpic/changelog.gz usr/share/bash-completion/completions/laserpic-cli; do
  grep -q " \./$f\$" <<< "$listing" || { echo "missing from the package: $f"; echo "$listing"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6serialport6 qt6-translations-l10n hershey-fonts-data libpotrace0 libseccomp2; do
  grep -q "$d" <<< "$depends" || { echo "package does not depend on $d: $depends"; exit 1; }
done

# What Debian's own checker says of it. Errors and warnings fail; a tag we keep
# on purpose belongs in data/lintian-overrides with its reason. Lintian only
# complains about being run as root, which it prints apart from the tags.
tags=$(lintian --fail-on none "$deb" 2>&1 | grep -E '^[EW]: ' || true)
if [ -n "$tags" ]; then
  echo "lintian: $tags"
  exit 1
fi
echo "package ok: $(basename "$deb")"
