#!/bin/sh
# The window host is a module the programs load only for a window run:
#   window_module.sh tools KORVANTA SETUP DEMO_DIR INSTALLED_MODULE DIR
#     the command-line tools and headless runs never load SDL; without the module, or with a
#     broken one, a window run ends with one line naming the file, and status 2
#   window_module.sh window KORVANTA SETUP DIR    (on a display: under xvfb-run)
#     both programs open their window through the module and show their first screen
set -u
mode=$1
game=$2
setup=$3
fail=0
bad() { echo "FAILED: $*"; fail=1; }

# One line on stderr naming the module file and the reason, status 2.
expect_refusal() {  # NAME FILE_RE REASON_RE HINT COMMAND...
  name=$1 file_re=$2 reason_re=$3 hint=$4
  shift 4
  "$@" >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 2 ] || bad "$name: status $status, wanted 2"
  [ "$(wc -l <err.txt)" -eq 1 ] || bad "$name: not one line on stderr: $(cat err.txt)"
  grep -Eq "^[a-z -]+: cannot load the window module \\($file_re: .*$reason_re.*\\); $hint runs without a window\$" err.txt ||
    bad "$name: stderr: $(cat err.txt)"
}

if [ "$mode" = tools ]; then
  demo=$4 installed=$5 dir=$6
  rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 2
  cp "$demo"/DEMO2.fld "$demo"/DEMO2.cod "$demo"/DEMO2FOE.cod "$demo"/DEMO2.prg .
  # What the dynamic loader maps for each start; none of it may be SDL, not even a window run
  # that finds no display, nor libpng, which only a run that writes a picture loads.
  nodisplay="env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
  for run in "$game --version" "$game --help" "$game compile DEMO2.prg" \
             "$game duel DEMO2 DEMO2FOE --field DEMO2" "$game disasm DEMO2.cod" \
             "$game --headless --max-seconds 2" "$setup --version" \
             "$setup --headless --max-seconds 2" "$nodisplay $game --mute" \
             "$nodisplay $setup"; do
    LD_DEBUG=libs LD_DEBUG_OUTPUT=$dir/libs $run >/dev/null 2>&1 </dev/null
    grep -q 'calling init:' "$dir"/libs.* || bad "no loader trace for: $run"
    if grep -l 'libSDL2' "$dir"/libs.* >/dev/null; then bad "loads SDL: $run"; fi
    if grep -l 'libpng' "$dir"/libs.* >/dev/null; then bad "loads libpng: $run"; fi
    rm -f "$dir"/libs.*
  done

  $nodisplay "$game" --mute >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 2 ] && grep -q "^korvanta: no display to open a window on" err.txt ||
    bad "no display: status $status, stderr $(cat err.txt)"

  # The programs copied where no module lies beside them nor in their lib/korvanta/modules/.
  if [ -e "$installed" ]; then
    echo "an installed module at $installed: the missing-module cases are not run"
  else
    mkdir bin
    cp "$game" "$setup" bin/
    ln -s "$(dirname "$game")/korvanta.dat" bin/korvanta.dat
    # A display named, so that the module is what is missing (none is reached).
    export DISPLAY=:9999
    expect_refusal "game, no module" "$dir/lib/korvanta/modules/korvanta-window.so" \
      "No such file" "korvanta --headless" bin/korvanta --mute
    expect_refusal "setup, no module" "$dir/lib/korvanta/modules/korvanta-window.so" \
      "No such file" "korvanta-setup --headless" bin/korvanta-setup
    expect_refusal "debugger, no module" "$dir/lib/korvanta/modules/korvanta-window.so" \
      "No such file" "korvanta debug --script" bin/korvanta debug DEMO2 DEMO2FOE
    # Not a shared object at all.
    echo "not a module" >bin/korvanta-window.so
    expect_refusal "game, broken module" "$dir/bin/korvanta-window.so" \
      "(invalid ELF header|file too short)" "korvanta --headless" bin/korvanta --mute
    # A shared object, but not ours.
    libm=$(ldd "$game" | awk '/libm\.so/ {print $3}')
    cp "$libm" bin/korvanta-window.so
    expect_refusal "setup, foreign module" "$dir/bin/korvanta-window.so" \
      "no entry point korvanta_window_module" "korvanta-setup --headless" bin/korvanta-setup
  fi
  [ "$fail" -eq 0 ] && echo "the tools run without SDL; a missing window module is reported"
  exit "$fail"
fi

# A window run: start it, wait for its screenshot, then close the window (SIGTERM counts as
# a close) and check what it saved.
dir=$4
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 2
export SDL_AUDIODRIVER=dummy
# In a sanitizer build the leak check stays with the window host's own tests: the desktop
# libraries SDL loads for a real display keep allocations to the end, some made by libraries
# already unloaded again, which no suppression can name.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
window_run() {  # NAME COMMAND...
  name=$1
  shift
  rm -f shot.png libs.*
  LD_DEBUG=libs LD_DEBUG_OUTPUT=$dir/libs "$@" --scale 2 --screenshot-at 2 shot.png \
    >/dev/null 2>err.txt &
  pid=$!
  tries=0
  while [ ! -s shot.png ] && kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || bad "$name: status $status: $(cat err.txt)"
  grep -q 'libSDL2' libs.* || bad "$name: SDL never loaded"
  # The PNG's size (its header's width and height): the 640 x 480 window.
  size=$(od -An -tu1 -j16 -N8 shot.png 2>/dev/null | tr -s ' ')
  [ "$size" = " 0 0 2 128 0 0 1 224" ] || bad "$name: no 640x480 screenshot ($size)"
  cp shot.png "$name.png" 2>/dev/null
}
window_run game "$game" --mute
window_run setup "$setup"
[ "$fail" -eq 0 ] && echo "both programs open their window through the module"
exit "$fail"
