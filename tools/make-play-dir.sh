#!/bin/sh
# Lays out a ready-made door directory: the program, the shipped screen files, and a sample
# TAMBLE.CTL and TAMBLE.CFG (kept if the player already changed them).
set -e
build="$1"
dir="$2"
mkdir -p "$dir"
cp "$build/game/tamble" "$dir/"
[ -f "$build/setup/tambleset" ] && cp "$build/setup/tambleset" "$dir/"
for f in data/*.ANS data/*.DOC; do
    [ -f "$f" ] && cp "$f" "$dir/"
done
[ -f "$dir/TAMBLE.CTL" ] || cp data/TAMBLE.CTL "$dir/"
[ -f "$dir/TAMBLE.CFG" ] || cp data/TAMBLE.CFG "$dir/"
exit 0
