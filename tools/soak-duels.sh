#!/bin/sh
# Soak run (not part of make test): about 100 000 duels of random and demo programs on the
# demo fields, in one tournament process whose memory is sampled twenty times a second. Fails when the
# program fails or its resident memory keeps growing over the run.
#   tools/soak-duels.sh [BUILD_DIR] [DUELS_PER_SERIES]
# For an AddressSanitizer build give ASAN_OPTIONS=quarantine_size_mb=0: its quarantine of freed
# memory would otherwise look like growth (leaks are reported at the end either way).
set -eu
. "$(dirname "$0")/soak-memory.sh"
build=$(cd "${1:-build}" && pwd)
duels=${2:-255}
k="$build/korvanta"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/demo/*.cod "$build"/demo/*.fld "$work"/
cd "$work"
# Seventeen random programs: records of valid opcodes (1..44) with any operands.
i=0
while [ $i -lt 17 ]; do
  od -An -v -tu1 -N750 /dev/urandom |
    awk '{ for (f = 1; f <= NF; f++) { n++; v = $f; if (n % 3 == 1) v = v % 44 + 1; printf "%c", v } }' \
      >"RAND$i.cod"
  i=$((i + 1))
done
programs="DEMO DEMOFOE DEMO2 DEMO2FOE RAND0 RAND1 RAND2 RAND3 RAND4 RAND5 RAND6 RAND7 RAND8 RAND9 RAND10 RAND11 RAND12 RAND13 RAND14 RAND15 RAND16"
# 21 programs: 420 ordered pairs, each a series of $duels duels.
LC_ALL=C "$k" tournament $programs --field DEMO --duels "$duels" --max-turns 1000 --jobs 4 \
  --json >result.json 2>err.txt &
pid=$!
watch_memory $pid
echo "duels: $((420 * duels)), samples: $samples, status: $status"
memory_verdict 0
