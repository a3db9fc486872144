#!/bin/sh
# A tournament cut into jobs and run through GNU Parallel must give the table of the run in
# one process, and a merge of results that miss a job must fail:
#   tournament_parallel.sh KORVANTA SCRIPTS_DIR WORK_DIR
set -eu
k=$1
scripts=$2
work=$3
rm -rf "$work"
mkdir -p "$work/progs"
cd "$work"
cp "$scripts/SNIPER.prg" "$scripts/SITTER.prg" progs/
printf 'S RADAR\r\nJNZ F\r\nRIGHT 1\r\nFORWD 2\r\nJMP S\r\nF FIRE 2\r\nJMP S\r\n' > progs/HUNTER.prg
"$k" compile progs/SNIPER progs/SITTER progs/HUNTER >/dev/null
set -- progs/SNIPER progs/SITTER progs/HUNTER progs/SNIPER --duels 4 --seed 9 --max-turns 300
"$k" tournament "$@" --ratings > one.txt
"$k" tournament "$@" --plan > plan.txt
[ "$(wc -l < plan.txt)" -eq 12 ] || { echo "plan has $(wc -l < plan.txt) jobs, wanted 12"; exit 1; }
parallel --will-cite -j 3 "$k" tournament --run-job {} < plan.txt > results.txt
"$k" tournament --merge results.txt --ratings > merged.txt
cmp one.txt merged.txt || { echo "merged table differs:"; diff one.txt merged.txt; exit 1; }
head -n 11 results.txt > partial.txt
if "$k" tournament --merge partial.txt 2> err.txt; then echo "a partial merge passed"; exit 1; fi
grep -q "has no result" err.txt || { cat err.txt; exit 1; }
echo "parallel run gives the one-process table"
