# Bad input and hostile surroundings, tried on the real program: what it must refuse, report
# and leave alone. Included from this folder's CMakeLists.txt.
set(HARD ${CMAKE_CURRENT_SOURCE_DIR}/hardening)
set(DEMO_DIR ${CMAKE_BINARY_DIR}/demo)

# Output that is lost is a failure, with a message.
korvanta_case(disasm_to_full_output 2 STDERR "output could not be written"
              COMMAND sh -c "\"$0\" disasm \"$1\" >/dev/full" ${K} ${DEMO_DIR}/DEMO.cod)
korvanta_case(duel_trace_to_full_output 2 STDERR "output could not be written"
              COMMAND sh -c "cp \"$1\"/DEMO.cod . && \"$0\" duel DEMO DEMO --trace - >/dev/full"
                      ${K} ${DEMO_DIR})
# The folder is named even when the program was given without one.
korvanta_case(compile_unwritable_here 2 STDERR "B\\.cod: cannot write in [^ ]"
              COMMAND sh -c "printf 'RET\\r\\n' >B.prg && mkdir B.cod && \"$0\" compile B" ${K})
# Under a file-size limit the failed save is reported, and no temporary is left.
korvanta_case(compile_under_file_size_limit 0 STDERR "A\\.cod: cannot write in"
              COMMAND sh ${HARD}.sh file_size_limit ${K})
# The tools' own files: a FIFO or a planted link is never written through, a failed write
# keeps the old file.
korvanta_case(tool_targets 0 COMMAND sh ${HARD}.sh tool_targets ${K} ${DEMO_DIR})
korvanta_case(tool_write_failures 0 COMMAND sh ${HARD}.sh tool_write_failures ${K} ${DEMO_DIR})
korvanta_case(tool_readers 0 COMMAND sh ${HARD}.sh tool_readers ${K} ${DEMO_DIR})
set_tests_properties(script.tool_readers PROPERTIES TIMEOUT 150)
korvanta_case(long_source_lines 0 COMMAND sh ${HARD}.sh long_source_lines ${K})
korvanta_case(escaped_names 0 COMMAND sh ${HARD}.sh escaped_names ${K} ${DEMO_DIR})
korvanta_case(tool_messages 0 COMMAND sh ${HARD}.sh tool_messages ${K} ${DEMO_DIR})
korvanta_case(installed_demos 0 COMMAND sh ${HARD}.sh installed_demos ${K} ${DEMO_DIR})
if(TARGET korvanta_data)
  korvanta_case(data_file_named 0 COMMAND sh ${HARD}.sh data_file_named ${K}
                ${CMAKE_BINARY_DIR}/korvanta.dat $<TARGET_FILE:korvanta-setup>)
endif()
# Snapshots stay in the snap folder.
korvanta_case(snap_outside_refused 2 STDERR "not a plain file name"
              COMMAND sh ${HARD}.sh snap_outside ${K})
# Raw bytes of a bad line come out escaped.
korvanta_case(bad_script_bytes_escaped 2 STDERR "unknown command 'x.x1b.2J'"
              COMMAND sh ${HARD}.sh escaped_bytes ${K})
# A script that is no regular file is refused instead of read for ever.
korvanta_case(script_from_device 2 STDERR "cannot read script"
              COMMAND ${K} --headless --script /dev/zero)
# A file the game cannot use is named on standard error beside the fixed message.
if(TARGET korvanta_data)
  korvanta_case(short_config_named 6 STDOUT "pliku uzytkownika" STDERR "korvanta\\.cfg: 10 bytes"
                COMMAND sh -c "printf 0123456789 >korvanta.cfg && \"$0\" --headless --max-seconds 60" ${K})
endif()
# Without a display the window is not opened unseen.
korvanta_case(no_display 2 STDERR "--headless"
              COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${K} --mute)
set_tests_properties(script.no_display PROPERTIES TIMEOUT 30)
# Nor on a display that cannot be reached.
# (Under the leak checker the display libraries' own leftovers would add their report.)
korvanta_case(unreachable_display 2 STDERR "no display to open a window on"
              COMMAND env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:999
                      ASAN_OPTIONS=detect_leaks=0 ${K} --mute)
set_tests_properties(script.unreachable_display PROPERTIES TIMEOUT 30)
korvanta_case(unreachable_wayland 2 STDERR "no display to open a window on"
              COMMAND env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=nowhere
                      ASAN_OPTIONS=detect_leaks=0 ${K} --mute)
set_tests_properties(script.unreachable_wayland PROPERTIES TIMEOUT 30)
# A display variable set empty names no display either.
korvanta_case(empty_display 2 STDERR "--headless"
              COMMAND env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY= WAYLAND_DISPLAY= ${K} --mute)
set_tests_properties(script.empty_display PROPERTIES TIMEOUT 30)

# `make run` builds the programs alone, not every test and benchmark first.
add_test(NAME script.make_run_builds_only_the_game
         COMMAND sh -c "make -s -n -C \"$0\" run | grep -E 'cmake --build' | grep -v -e '--target korvanta korvanta-setup' && exit 1; make -s -n -C \"$0\" run | grep -q -e '--target korvanta korvanta-setup'"
                 ${CMAKE_SOURCE_DIR})

# The desktop menu's way in: the play folder in the user's data directory, made when missing.
if(TARGET korvanta_data)
  korvanta_case(play_folder 0 STDOUT "Dziekujemy" FILES home/data/korvanta/korvanta.cfg
                COMMAND sh -c "mkdir home && cd / && XDG_DATA_HOME=\"$1/home/data\" \"$0\" --play-folder --headless --script \"$2\" --max-seconds 300"
                        ${K} ${CASES_DIR}/play_folder ${SCRIPTS}/leave_from_menu.txt)
endif()

# Without a sound device the audio library's own diagnostics stay off the terminal.
find_program(XVFB_RUN_HARD xvfb-run)
if(XVFB_RUN_HARD AND TARGET korvanta_data)
  korvanta_case(quiet_without_sound 0 COMMAND ${XVFB_RUN_HARD} -a sh ${HARD}.sh quiet_audio ${K})
  set_tests_properties(script.quiet_without_sound PROPERTIES RESOURCE_LOCK xvfb)
endif()

# The Debian package: lintian finds no error and no warning in it (a release build's package;
# the sanitizer build makes none).
find_program(LINTIAN lintian)
if(LINTIAN AND TARGET korvanta_data AND NOT KORVANTA_SANITIZE)
  korvanta_case(package_lintian 0 COMMAND sh ${HARD}.sh package_lintian ${K}
                ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${LINTIAN})
  set_tests_properties(script.package_lintian PROPERTIES TIMEOUT 240)
endif()
