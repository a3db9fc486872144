#!/bin/sh
# Soak run (not part of make test): the untouched main menu for an hour of emulated time,
# showing the idle demos again and again, headless; resident memory sampled twenty times a second.
# Fails when the game ends other than by the time limit or its memory keeps growing.
#   tools/soak-idle.sh [BUILD_DIR] [EMULATED_SECONDS]
# For an AddressSanitizer build give ASAN_OPTIONS=quarantine_size_mb=0: its quarantine of freed
# memory would otherwise look like growth (leaks are reported at the end either way).
set -eu
. "$(dirname "$0")/soak-memory.sh"
build=$(cd "${1:-build}" && pwd)
seconds=${2:-3600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: >script.txt
# Idle limit 3 (7.2 s): a demo after every short spell on the menu.
"$build/korvanta" --headless --script script.txt --max-seconds "$seconds" 3 >out.txt 2>err.txt &
pid=$!
watch_memory $pid
echo "emulated seconds: $seconds, samples: $samples, status: $status (9: the time limit)"
memory_verdict 9
