#!/bin/sh
# Prepares the current directory for a scripted game run, then runs it:
#   with_config.sh TANK_A TANK_B FIELD ASK [SOURCE.prg or FILE...] -- KORVANTA ARGS...
# korvanta.cfg gets the default settings with the given program and field names ("-" for
# none) and askStartPositions ASK (0 or 1); each program source is copied here and compiled
# by KORVANTA's own compiler, other files (fields) are only copied.
set -eu
name() {
  # a length byte and eight characters, zero-filled
  n=$1
  [ "$n" = "-" ] && n=""
  len=${#n}
  printf "\\$(printf '%03o' "$len")"
  printf '%s' "$n"
  i=$len
  while [ "$i" -lt 8 ]; do printf '\000'; i=$((i + 1)); done
}
{
  printf '\000\040\002' # no sound device, port 220h
  name ""               # editorProgram
  name "$1"             # tankProgramA
  name "$2"             # tankProgramB
  name "$3"             # fieldName
  # fieldLastIndex 9, volumes 100 and 50, 5 atoms, 1 duel, music on, plain effects,
  # effects on, colour
  printf '\011\144\062\005\001\001\000\001\000'
  printf "\\$(printf '%03o' "$4")" # askStartPositions
  # music in editors, smooth fades, battle introduction
  printf '\001\001\001'
} >korvanta.cfg
shift 4
sources=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  sources="$sources $1"
  shift
done
[ $# -gt 0 ] && shift
for s in $sources; do
  cp "$s" .
  case $s in
    *.prg) "$1" compile "$(basename "$s")" >/dev/null ;;
  esac
done
exec "$@"
