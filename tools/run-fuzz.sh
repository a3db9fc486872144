#!/bin/sh
# Runs every fuzz target for a short while from its seed corpus; any crash fails the run.
set -e
build=$1
seconds=$2
found=0
for t in "$build"/fuzz_*; do
  [ -x "$t" ] || continue
  found=1
  name=$(basename "$t" | sed 's/^fuzz_//')
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  # Inputs up to 4 KiB: a whole field of 50 x 50 and two programs fit.
  "$t" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "$corpus" >"$build/fuzz_$name.log" 2>&1 || {
    tail -n 60 "$build/fuzz_$name.log"
    exit 1
  }
  tail -n 2 "$build/fuzz_$name.log"
done
[ "$found" = 1 ] || echo "no fuzz targets yet"
