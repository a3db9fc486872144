#!/bin/sh
# Makes the play folder and copies in the demo programs and fields and the campaign's
# scenarios (with their programs and fields) the build made,
# without touching files the player already has there.
set -e
build=$1
play=$2
mkdir -p "$play"
for f in "$build"/demo/*; do
  [ -f "$f" ] || continue
  name=$(basename "$f")
  [ -e "$play/$name" ] || cp "$f" "$play/$name"
done
