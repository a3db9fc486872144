#!/bin/sh
# Soak run (not part of make test): the untouched main menu for an hour of emulated time,
# showing the idle demos again and again, headless; resident memory sampled twenty times a second.
# Fails when the game ends other than by the time limit or its memory keeps growing.
#   tools/soak-idle.sh [BUILD_DIR] [EMULATED_SECONDS]
# For an AddressSanitizer build give ASAN_OPTIONS=quarantine_size_mb=0: its quarantine of freed
# memory would otherwise look like growth (leaks are reported at the end either way).
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-3600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: >script.txt
# Idle limit 3 (7.2 s): a demo after every short spell on the menu.
"$build/korvanta" --headless --script script.txt --max-seconds "$seconds" 3 >out.txt 2>err.txt &
pid=$!
: >rss.txt
while kill -0 $pid 2>/dev/null; do
  awk '/VmRSS/ { print $2 }' /proc/$pid/status 2>/dev/null >>rss.txt || true
  sleep 0.05
done
set +e
wait $pid
status=$?
set -e
n=$(wc -l <rss.txt)
# Set-up is done by a quarter of the run: the first half's peak against the second half's.
first=$(awk -v n="$n" 'NR > n / 4 && NR <= n / 2 && $1 > m { m = $1 } END { print m + 0 }' rss.txt)
peak=$(awk -v n="$n" 'NR > n / 2 && $1 > m { m = $1 } END { print m + 0 }' rss.txt)
last=$(tail -n 1 rss.txt)
echo "emulated seconds: $seconds, samples: $n, status: $status (9: the time limit)"
echo "resident memory (KiB): second quarter peak $first, second half peak $peak, at the end $last"
[ "$status" = 9 ] || { cat err.txt; exit 1; }
[ -n "$first" ] && [ "$peak" -gt $((first + first / 5 + 1024)) ] && { echo "memory grows"; exit 1; }
echo "soak passed"
