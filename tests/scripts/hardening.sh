#!/bin/sh
# Cases of hardening.cmake too long for one command line: hardening.sh CASE KORVANTA.
# Each runs in the current (fresh) folder and exits with the program's status, or 99 when
# something around it is wrong.
k=$2
fail() { echo "$*" >&2; exit 99; }
case $1 in
  tool_targets)
    # What the tools write never replaces a FIFO and never follows a planted name.
    cp "$3"/DEMO.cod . || exit 99
    mkfifo pipe P.fld || exit 99
    "$k" duel DEMO DEMO --record pipe 2>>err.txt
    "$k" duel DEMO DEMO --trace pipe 2>>err.txt
    "$k" duel DEMO DEMO --html pipe 2>>err.txt
    "$k" field new P --size 6 --force 2>>err.txt
    [ -p pipe ] && [ -p P.fld ] || fail "a FIFO was replaced"
    echo keep >victim
    ln -s victim rec.part && ln -s victim G.fld.part && ln -s victim page.part || exit 99
    "$k" duel DEMO DEMO --record rec --html page >/dev/null || fail "--record failed"
    "$k" field new G --size 6 >/dev/null || fail "field new failed"
    [ "$(cat victim)" = keep ] || fail "a planted link was followed"
    [ -f rec ] && [ -f G.fld ] && [ -f page ] || fail "nothing written"
    grep -q "cannot write pipe" err.txt || fail "no message: $(cat err.txt)"
    exit 0 ;;
  tool_readers)
    # Readers never wait on a FIFO nor read a device for ever; a folder is no file of results.
    cp "$3"/DEMO.cod . || exit 99
    mkfifo pipe && mkdir folder || exit 99
    for c in "music-log pipe --ticks 5" "tournament --merge pipe" "tournament --merge /dev/zero" \
             "tournament --merge folder" "debug DEMO DEMO --script /dev/zero" \
             "debug DEMO DEMO --script pipe"; do
      # shellcheck disable=SC2086
      timeout 20 "$k" $c >/dev/null 2>err.txt
      s=$?
      [ $s = 2 ] || fail "$c: status $s"
      grep -q "cannot read" err.txt || fail "$c: $(cat err.txt)"
    done
    # Nor does the debugger wait on a FIFO in the data file's place.
    mkdir dat && cp DEMO.cod dat/ && mkfifo dat/korvanta.dat || exit 99
    printf 'quit\n' >dat/s.txt
    (cd dat && timeout 20 "$k" debug DEMO DEMO --script s.txt >/dev/null 2>../err.txt)
    [ $? = 2 ] && grep -q "cannot read the data file" err.txt || fail "data file FIFO: $(cat err.txt)"
    # A results file of one endless line is refused, not collected.
    head -c 3000000 /dev/zero | tr '\0' x >long.txt
    "$k" tournament --merge long.txt 2>err.txt
    [ $? = 2 ] && grep -q "too long" err.txt || fail "long line: $(cat err.txt)"
    exit 0 ;;
  long_source_lines)
    # A long first line neither cuts the program nor moves its warnings.
    { printf '; '; head -c 65525 /dev/zero | tr '\0' x; printf '\r\nFORWD 12\r\n'; } >L.prg
    "$k" compile L.prg 2>err.txt >/dev/null || fail "compile: $(cat err.txt)"
    "$k" disasm L.cod | grep -q "FORWD 12" || fail "another program: $("$k" disasm L.cod)"
    grep -q "line 1: cut after column 26 (65527 characters)" err.txt || fail "$(cat err.txt)"
    [ "$(grep -c warning err.txt)" = 1 ] || fail "$(cat err.txt)"
    exit 0 ;;
  escaped_names)
    # A name's control bytes never reach the terminal raw, whichever tool echoes it.
    cp "$3"/DEMO.cod "$3"/DEMO.fld . || exit 99
    e=$(printf 'A\033[2J')
    printf 'wait 1\n' >"$e.txt"
    for c in "compile" "disasm" "lint" "duel DEMO" "duel DEMO DEMO --field" "tournament DEMO" \
             "replay" "field show" "--headless --script" "debug DEMO DEMO --script"; do
      # shellcheck disable=SC2086
      "$k" $c "$e" >/dev/null 2>err.txt
      grep -q "$(printf '\033')" err.txt && fail "$c: raw escape"
      grep -q 'A\\x1b\[2J' err.txt || fail "$c: $(cat err.txt)"
    done
    # The debugger's script parser quotes a bad command escaped too.
    printf 'step\033[2J\n' >bad.txt
    "$k" debug DEMO DEMO --script bad.txt 2>err.txt
    grep -q "$(printf '\033')" err.txt && fail "debugger script: raw escape"
    grep -q 'x1b' err.txt || fail "debugger script: $(cat err.txt)"
    "$k" tournament --run-job "job 1/1 tank1=$e tank2=DEMO name1=A name2=DEMO field=- seed=1 duels=1 atoms=5 max-turns=1000" 2>err.txt
    grep -q 'A\\x1b\[2J' err.txt || fail "--run-job: $(cat err.txt)"
    exit 0 ;;
  tool_messages)
    # What the tools say names the file and the fault.
    cp "$3"/DEMO.cod "$3"/DEMO.fld . || exit 99
    mkfifo PIPE.cod || exit 99
    ln -s /dev/zero ZERO.fld || exit 99
    "$k" duel PIPE DEMO 2>err.txt; grep -q "PIPE.cod in the current directory is no regular" err.txt || fail "$(cat err.txt)"
    "$k" duel DEMO DEMO --field ZERO 2>err.txt; grep -q "ZERO.fld in the current directory is no regular" err.txt || fail "$(cat err.txt)"
    for c in "field new N --size 8 --density nan" "versus DEMO DEMO --gauntlet DEMO --delta nan"; do
      # shellcheck disable=SC2086
      "$k" $c >/dev/null 2>err.txt
      s=$?; [ $s = 2 ] || fail "$c: status $s"
    done
    printf 'RET\r\n' >A.prg
    (ulimit -f 0; "$k" compile A.prg 2>&1) | cat >err.txt
    grep -q "A.cod: cannot write in the current folder: the disk is full" err.txt || fail "$(cat err.txt)"
    printf 'wait 1\nsnap a.png\nquit\n' >s.txt
    (ulimit -f 1; "$k" --headless --script s.txt --max-seconds 5 >/dev/null 2>err.txt)
    grep -q "cannot write snapshot .*a.png" err.txt || fail "$(cat err.txt)"
    grep -qi "write error" err.txt && fail "the library's own line: $(cat err.txt)"
    # With the play folder, a script named relative to where the command was given.
    mkdir home && printf 'quit\nquit\n' >here.txt || exit 99
    XDG_DATA_HOME="$PWD/home" "$k" --play-folder --headless --script here.txt --max-seconds 60 \
      >/dev/null 2>err.txt || fail "play folder: $(cat err.txt)"
    exit 0 ;;
  data_file_named)
    # A data file the game cannot use is named on stderr beside the fixed message.
    head -c 5000 "$3" >korvanta.dat || exit 99
    "$k" --headless --max-seconds 30 >out.txt 2>err.txt
    s=$?
    [ $s = 2 ] || [ $s = 7 ] || fail "status $s"
    grep -q "korvanta.dat: cannot be read" err.txt || fail "game: $(cat err.txt)"
    printf 0123456789 >korvanta.cfg
    "$4" --headless --max-seconds 30 >out.txt 2>err.txt
    grep -q "korvanta.cfg: 10 bytes" err.txt || fail "setup: $(cat err.txt)"
    exit 0 ;;
  installed_demos)
    # From an empty folder the tools find the demos as the game does, and say where.
    "$k" duel DEMO DEMOFOE --field DEMO --verbose >out.txt 2>err.txt || fail "$(cat err.txt)"
    grep -q "DEMO.cod from /.*demo/DEMO.cod" err.txt && grep -q "DEMO.fld from /" err.txt ||
      fail "$(cat err.txt)"
    # The current folder comes first.
    cp "$3"/DEMOFOE.cod DEMO.cod || exit 99
    "$k" duel DEMO DEMOFOE --verbose >out.txt 2>err.txt || fail "$(cat err.txt)"
    grep -q "DEMO.cod from $PWD/DEMO.cod" err.txt || fail "$(cat err.txt)"
    exit 0 ;;
  package_lintian)
    # The package as `cpack -G DEB` makes it: no error, no warning.
    cpack --config "$3" -G DEB -B pkg >cpack.txt 2>&1 || { cat cpack.txt >&2; exit 99; }
    "$4" --fail-on error,warning --tag-display-limit 0 pkg/korvanta_*.deb >&2 || exit 1
    dpkg-deb -c pkg/korvanta_*.deb >list.txt
    for f in usr/share/doc/korvanta/copyright usr/share/doc/korvanta/changelog.gz \
             usr/share/man/man6/korvanta.6.gz usr/bin/korvanta; do
      grep -q "\./$f\$" list.txt || fail "$f missing"
    done
    exit 0 ;;
  tool_write_failures)
    # A write that fails half-way leaves the old file as it was, and no temporary.
    cp "$3"/DEMO.cod . || exit 99
    echo old >t.json
    echo old >s.wav
    printf 'wait 2\n' >s.txt
    (ulimit -f 1; "$k" duel DEMO DEMO --duels 5 --trace t.json >/dev/null 2>err.txt)
    s=$?; [ $s = 2 ] || fail "trace: status $s"
    # Stopped by the time limit (its own status), the recording still reported.
    (ulimit -f 1; "$k" --headless --script s.txt --wav s.wav --max-seconds 1 2>>err.txt)
    s=$?; [ $s != 0 ] || fail "wav: status $s"
    [ "$(cat t.json)" = old ] && [ "$(cat s.wav)" = old ] || fail "an old file was broken"
    [ -z "$(ls -A | grep '^\.')" ] || fail "left: $(ls -A)"
    grep -q "writing t.json failed" err.txt && grep -q "writing s.wav failed" err.txt ||
      fail "no message: $(cat err.txt)"
    exit 0 ;;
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
