#!/bin/sh
# Follows the tutorial's first steps in the game (tutorial_walk.txt) with the campaign's
# first scenario beside it, and checks what the player was told would happen: FIRST.prg and
# FIRST.cod written by the editor, FIRST and 01KACZKA chosen for the two tanks:
#   tutorial_walk.sh KORVANTA SCRIPTS_DIR DEMO_DIR
set -eu
game=$1
scripts=$2
demo=$3
cp "$demo"/01KACZKA.* .
"$game" --headless --script "$scripts/tutorial_walk.txt" --max-seconds 300 >/dev/null
grep -q '^ *FILO 7 *.$' FIRST.prg || { echo "FIRST.prg:"; cat FIRST.prg; exit 1; }
code=$(od -An -tu1 FIRST.cod | tr -s ' ' | sed 's/^ //')
[ "$code" = "8 0 7" ] || { echo "FIRST.cod holds $code, wanted FILO 7 (8 x 7)"; exit 1; }
names=$(tr -c 'A-Z0-9' ' ' <korvanta.cfg | tr -s ' ')
case $names in
  *"FIRST FIRST 01KACZKA"*) ;;
  *) echo "korvanta.cfg names: $names"; exit 1 ;;
esac
echo "the tutorial's first program fought"
