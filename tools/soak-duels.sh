#!/bin/sh
# Soak run (not part of make test): about 100 000 duels of random and demo programs on the
# demo fields, in one tournament process whose memory is sampled twenty times a second. Fails when the
# program fails or its resident memory keeps growing over the run.
#   tools/soak-duels.sh [BUILD_DIR] [DUELS_PER_SERIES]
# For an AddressSanitizer build give ASAN_OPTIONS=quarantine_size_mb=0: its quarantine of freed
# memory would otherwise look like growth (leaks are reported at the end either way).
set -eu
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
: >rss.txt
while kill -0 $pid 2>/dev/null; do
  awk '/VmRSS/ { print $2 }' /proc/$pid/status 2>/dev/null >>rss.txt || true
  sleep 0.05
done
wait $pid
status=$?
n=$(wc -l <rss.txt)
# Set-up is done by a quarter of the run: the first half's peak against the second half's.
first=$(awk -v n="$n" 'NR > n / 4 && NR <= n / 2 && $1 > m { m = $1 } END { print m + 0 }' rss.txt)
peak=$(awk -v n="$n" 'NR > n / 2 && $1 > m { m = $1 } END { print m + 0 }' rss.txt)
last=$(tail -n 1 rss.txt)
echo "duels: $((420 * duels)), samples: $n, status: $status"
echo "resident memory (KiB): second quarter peak $first, second half peak $peak, at the end $last"
[ "$status" = 0 ] || { cat err.txt; exit 1; }
# Growth beyond 20 % from the second quarter to the second half counts as a leak.
[ -n "$first" ] && [ "$peak" -gt $((first + first / 5 + 1024)) ] && { echo "memory grows"; exit 1; }
echo "soak passed"
