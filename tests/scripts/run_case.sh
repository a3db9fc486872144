#!/bin/sh
# Runs one command of a scripted case in a fresh folder and checks what it left:
#   run_case.sh DIR STATUS [--stdout RE] [--stderr RE] [--file NAME]... -- COMMAND ARGS...
# DIR is emptied first and becomes the current directory; STATUS is the exit status wanted;
# each RE is an extended regular expression that must match somewhere in that output; each
# NAME must exist in DIR afterwards and not be empty.
set -u
dir=$1
want=$2
shift 2
stdout_re=""
stderr_re=""
files=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --stdout) stdout_re=$2; shift 2 ;;
    --stderr) stderr_re=$2; shift 2 ;;
    --file) files="$files $2"; shift 2 ;;
    *) echo "run_case.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] && shift
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir" || exit 2
"$@" >stdout.txt 2>stderr.txt
status=$?
fail=0
if [ "$status" -ne "$want" ]; then
  echo "exit status $status, wanted $want"
  fail=1
fi
if [ -n "$stdout_re" ] && ! grep -Eq -- "$stdout_re" stdout.txt; then
  echo "standard output does not match: $stdout_re"
  fail=1
fi
if [ -n "$stderr_re" ] && ! grep -Eq -- "$stderr_re" stderr.txt; then
  echo "standard error does not match: $stderr_re"
  fail=1
fi
for f in $files; do
  if [ ! -s "$f" ]; then
    echo "missing or empty: $f"
    fail=1
  fi
done
if [ "$fail" -ne 0 ]; then
  echo "--- command: $*"
  echo "--- stdout:"; cat stdout.txt
  echo "--- stderr:"; cat stderr.txt
fi
exit $fail
