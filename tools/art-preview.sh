#!/bin/sh
# Renders the shipped screen files to PNG pictures with ansilove: each screen as it stands, and
# each with sample values painted where the game writes over it, to check that they line up; and
# the score bulletins of a known top ten.
# Usage: tools/art-preview.sh [OUTPUT_DIR]   (default build/art-preview)
set -e
out="${1:-build/art-preview}"
here="$(dirname "$0")"
if ! command -v ansilove >/dev/null 2>&1; then
    echo "art-preview: ansilove is needed (Debian package ansilove)" >&2
    exit 1
fi
mkdir -p "$out"
python3 "$here/make-art.py" --data "$here/../data" --preview "$out"
for f in "$out"/*.ans; do
    ansilove -q -o "${f%.ans}.png" "$f" >/dev/null
done
# The rules pages are plain text; render them as the caller sees them, in the game's yellow.
for f in "$here"/../data/TAMBLE1.DOC "$here"/../data/TAMBLE2.DOC; do
    name="$(basename "$f" .DOC | tr 'A-Z' 'a-z')"
    { printf '\033[1;33m'; cat "$f"; } >"$out/$name-doc.ans"
    ansilove -q -o "$out/$name-doc.png" "$out/$name-doc.ans" >/dev/null
done
# The score bulletins of a known top ten and limit busters (the golden files of their test), as
# a BBS shows them in its menus.
for f in "$here"/../tests/fixtures/bulletins/*.ANS; do
    name="$(basename "$f" .ANS | tr 'A-Z' 'a-z')"
    ansilove -q -o "$out/bulletin-$name.png" "$f" >/dev/null
done
echo "art-preview: pictures in $out"
ls "$out"/*.png
