#!/bin/sh
# The setup program chooses the Sound Blaster, then the game starts with that configuration
# and leaves from its menu; the device and port the setup stored must survive the game:
#   setup_then_game.sh SETUP KORVANTA SCRIPTS_DIR
set -eu
setup=$1
game=$2
scripts=$3
"$setup" --headless --script "$scripts/setup_choose_card.txt" --max-seconds 60
head=$(od -An -tx1 -N3 korvanta.cfg | tr -d ' ')
[ "$head" = "022002" ] || { echo "setup stored $head, wanted 022002 (card at 220h)"; exit 1; }
"$game" --headless --script "$scripts/leave_from_menu.txt" --max-seconds 300 >/dev/null
head=$(od -An -tx1 -N3 korvanta.cfg | tr -d ' ')
[ "$head" = "022002" ] || { echo "after the game: $head, wanted 022002"; exit 1; }
echo "card at 220h kept"
