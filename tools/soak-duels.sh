#!/bin/sh
# Soak run (not part of make test): millions of duels of random and demo programs on the demo
# fields, in one tournament process whose memory is sampled twenty times a second. Fails when
# the program fails or its resident memory keeps growing over the run.
#   tools/soak-duels.sh [BUILD_DIR] [DUELS_PER_SERIES] [RANDOM_PROGRAMS] [JOBS]
# The defaults, 255 duels of every ordered pair of 4 demo and 96 random programs, make
# 9 900 series and 2 524 500 duels. The table comes as CSV, one line a program: a JSON
# summary holds every pair and grows with them at the end of the run. For an AddressSanitizer build give
# ASAN_OPTIONS=quarantine_size_mb=0: its quarantine of freed memory would otherwise look like
# growth (leaks are reported at the end either way).
set -eu
. "$(dirname "$0")/soak-memory.sh"
build=$(cd "${1:-build}" && pwd)
duels=${2:-255}
randoms=${3:-96}
jobs=${4:-4}
k="$build/korvanta"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/demo/*.cod "$build"/demo/*.fld "$work"/
cd "$work"
# Random programs: records of valid opcodes (1..44) with any operands.
programs="DEMO DEMOFOE DEMO2 DEMO2FOE"
i=0
while [ $i -lt "$randoms" ]; do
  od -An -v -tu1 -N750 /dev/urandom |
    awk '{ for (f = 1; f <= NF; f++) { n++; v = $f; if (n % 3 == 1) v = v % 44 + 1; printf "%c", v } }' \
      >"RAND$i.cod"
  programs="$programs RAND$i"
  i=$((i + 1))
done
count=$((randoms + 4))
pairs=$((count * (count - 1)))
# shellcheck disable=SC2086
LC_ALL=C "$k" tournament $programs --field DEMO --duels "$duels" --max-turns 1000 --jobs "$jobs" \
  --csv >result.csv 2>err.txt &
pid=$!
watch_memory $pid
echo "programs: $count, series: $pairs, duels: $((pairs * duels)), samples: $samples, status: $status"
memory_verdict 0
