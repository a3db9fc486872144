#!/bin/sh
# Cases of hardening.cmake too long for one command line: hardening.sh CASE KORVANTA.
# Each runs in the current (fresh) folder and exits with the program's status, or 99 when
# something around it is wrong.
k=$2
case $1 in
  file_size_limit)
    # ulimit -f 0: the save fails with its message, no temporary is left.
    printf 'RET\r\n' >A.prg
    (ulimit -f 0; "$k" compile A.prg 2>&1) | cat >err.txt
    cat err.txt >&2
    [ "$(ls -A | grep -v -e err.txt -e stdout.txt -e stderr.txt)" = "A.prg" ] || { echo "left: $(ls -A)" >&2; exit 99; }
    grep -q "cannot write in" err.txt || exit 99
    exit 0 ;;
  snap_outside)
    mkdir inner && cd inner || exit 99
    printf 'snap ../escaped.png\n' >s.txt
    "$k" --headless --script s.txt
    s=$?
    [ -e ../escaped.png ] && exit 99
    exit $s ;;
  escaped_bytes)
    printf 'x\033[2J\n' >s.txt
    "$k" --headless --script s.txt 2>err.txt
    s=$?
    cat err.txt >&2
    grep -q "$(printf '\033')" err.txt && exit 99
    exit $s ;;
  quiet_audio)
    # A window without a sound device: the game's own line, none of the audio library's.
    # (Under the leak checker the display libraries' own leftovers would add their report.)
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_RUNTIME_DIR=/nonexistent \
      SDL_AUDIODRIVER=alsa "$k" --scale 1 2>err.txt &
    pid=$!
    sleep 4
    kill -TERM $pid
    wait $pid
    s=$?
    cat err.txt >&2
    [ "$(grep -c . err.txt)" -le 1 ] || exit 99
    exit $s ;;
esac
exit 99
