#!/bin/sh
# The setup program chooses the Sound Blaster, then the game starts with that configuration,
# leaves from its menu and plays its closing sample through the card, ending at rest; the
# device and port the setup stored must survive the game:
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
# The card plays the farewell: at half volume it still swings well away from rest.
peak=$(sox card.wav -n trim -5 stat 2>&1 | awk '/^Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.1) }' ||
  { echo "the card played nothing: peak $peak"; exit 1; }
# The card's output is AC-coupled: the farewell, played at half volume around a lowered rest
# level, ends at rest, not on a level held off the middle.
tail=$(sox card.wav -n trim -0.05 stat 2>&1 | awk '/^Maximum amplitude/ {a=$3} /^Minimum amplitude/ {b=-$3} END {print (a > b ? a : b)}')
awk -v t="$tail" 'BEGIN { exit !(t < 0.01) }' ||
  { echo "the farewell ends off rest: $tail of full scale"; exit 1; }
echo "card at 220h kept and heard"
