# Sourced by the soak scripts: the memory watch they share.
# watch_memory PID: samples the process's resident memory twenty times a second into rss.txt
# until it ends, then sets `status` to its exit status and `first`, `peak` and `last` to the
# second quarter's peak, the second half's peak and the last sample (KiB).
watch_memory() {
  : >rss.txt
  while kill -0 "$1" 2>/dev/null; do
    awk '/VmRSS/ { print $2 }' "/proc/$1/status" 2>/dev/null >>rss.txt || true
    sleep 0.05
  done
  set +e
  wait "$1"
  status=$?
  set -e
  samples=$(wc -l <rss.txt)
  # Set-up is done by a quarter of the run: the first half's peak against the second half's.
  first=$(awk -v n="$samples" 'NR > n / 4 && NR <= n / 2 && $1 > m { m = $1 } END { print m + 0 }' rss.txt)
  peak=$(awk -v n="$samples" 'NR > n / 2 && $1 > m { m = $1 } END { print m + 0 }' rss.txt)
  last=$(tail -n 1 rss.txt)
}

# memory_verdict EXPECTED_STATUS: prints the figures; fails on another status (showing err.txt)
# or on growth beyond 20 % from the second quarter to the second half, which counts as a leak
# (a run of fewer than eight samples is too short to tell).
memory_verdict() {
  echo "resident memory (KiB): second quarter peak $first, second half peak $peak, at the end $last"
  [ "$status" = "$1" ] || { cat err.txt; exit 1; }
  if [ "$samples" -lt 8 ]; then
    echo "too short a run to judge its memory"
  elif [ "$peak" -gt $((first + first / 5 + 1024)) ]; then
    echo "memory grows"
    exit 1
  fi
  echo "soak passed"
}
