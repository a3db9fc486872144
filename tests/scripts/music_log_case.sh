#!/bin/sh
# The music player's register log of a module compared with a stored log, or stored anew:
#   music_log_case.sh check|update KORVANTA MODULE LOG [music-log options...]
set -e
mode=$1 korvanta=$2 module=$3 log=$4
shift 4
if [ "$mode" = update ]; then
  "$korvanta" music-log "$module" "$@" > "$log.new"
  mv "$log.new" "$log"
else
  "$korvanta" music-log "$module" "$@" | diff -u "$log" -
fi
