#!/bin/sh
# The setup program chooses the Sound Blaster, then the game starts with that configuration,
# leaves from its menu and plays its closing sample through the card; the device and port
# the setup stored must survive the game:
#   setup_then_game.sh SETUP KORVANTA SCRIPTS_DIR
set -eu
setup=$1
game=$2
scripts=$3
"$setup" --headless --script "$scripts/setup_choose_card.txt" --max-seconds 60
head=$(od -An -tx1 -N3 korvanta.cfg | tr -d ' ')
[ "$head" = "022002" ] || { echo "setup stored $head, wanted 022002 (card at 220h)"; exit 1; }
# Music off (byte 44), so that what the recording holds is the card's alone.
printf '\000' | dd of=korvanta.cfg bs=1 seek=44 conv=notrunc 2>/dev/null
"$game" --headless --script "$scripts/leave_from_menu.txt" --max-seconds 300 --wav card.wav \
  >/dev/null
head=$(od -An -tx1 -N3 korvanta.cfg | tr -d ' ')
[ "$head" = "022002" ] || { echo "after the game: $head, wanted 022002"; exit 1; }
# The card's level moves (the sample at half volume rests below the middle, so look at the
# largest step between samples, not the peak).
step=$(sox card.wav -n stat 2>&1 | awk '/^Maximum delta/ {print $3}')
awk -v d="$step" 'BEGIN { exit !(d > 0.05) }' ||
  { echo "the card played nothing: largest step $step"; exit 1; }
echo "card at 220h kept and heard"
