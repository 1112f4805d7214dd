# End-to-end games: the real binary plays scripts headless against the real engine.
set(_velmora_scripts ${CMAKE_CURRENT_LIST_DIR}/scripts)
# name, expected exit status, optional output pattern
set(_velmora_script_cases
  "fools_mate|0|line 9: pgn"
  "stalemate|0|result draw stalemate 1/2-1/2"
  "repetition|0|"
  "promotion|0|"
  "black_first_pvp|0|1. e4 e5 2. Nf3"
  "engine_white|0|line 8: hint [a-h][1-8] [a-h][1-8]"
  "engine_black|0|line 6: ok wait-engine.*result loss resignation 1-0"
  "malformed|2|line 3: unknown command"
  "failed_expectation|1|line 3: FAIL expect fen"
  "sound|0|line 6: sound .*GameStart MoveOpponent MoveSelf Capture music _office")
foreach(_case ${_velmora_script_cases})
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _exit)
  list(GET _parts 2 _pattern)
  set(_args -DVELMORA=$<TARGET_FILE:velmora> -DSCRIPT=${_velmora_scripts}/${_name}.txt
            -DDATA=${CMAKE_CURRENT_BINARY_DIR}/script_data/${_name} -DEXPECT_EXIT=${_exit})
  if(_pattern)
    list(APPEND _args "-DEXPECT_OUTPUT=${_pattern}")
  endif()
  add_test(NAME session_script_${_name}
           COMMAND ${CMAKE_COMMAND} ${_args} -P ${_velmora_scripts}/run_script.cmake)
  set_tests_properties(session_script_${_name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy")
  # The same script in a window, drawn frame by frame.
  find_program(XVFB_RUN xvfb-run REQUIRED)
  set(_window_args ${_args})
  list(TRANSFORM _window_args REPLACE "script_data/${_name}$" "script_data/window_${_name}")
  add_test(NAME session_script_window_${_name}
           COMMAND ${CMAKE_COMMAND} ${_window_args} -DXVFB_RUN=${XVFB_RUN}
                   -P ${_velmora_scripts}/run_script.cmake)
  set_tests_properties(session_script_window_${_name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1")
endforeach()
if(TARGET kt)
  add_dependencies(velmora kt)
endif()

# The command line: bad arguments and an unusable data folder end with status 2 and a reason.
set(_velmora_cli_file ${CMAKE_CURRENT_BINARY_DIR}/script_data/not_a_folder)
add_test(NAME session_cli_bad_argument
  COMMAND ${CMAKE_COMMAND} -DVELMORA=$<TARGET_FILE:velmora> "-DARGS=--headless;--colour;red"
          -DEXPECT_EXIT=2 "-DEXPECT_ERROR=--colour" -P ${_velmora_scripts}/run_cli.cmake)
add_test(NAME session_cli_unusable_data_folder
  COMMAND ${CMAKE_COMMAND} -DVELMORA=$<TARGET_FILE:velmora>
          "-DARGS=--headless;--data-dir;${_velmora_cli_file};--script;${_velmora_scripts}/repetition.txt"
          -DPREPARE_FILE=${_velmora_cli_file} -DEXPECT_EXIT=2 "-DEXPECT_ERROR=not a folder"
          -P ${_velmora_scripts}/run_cli.cmake)
# No display: one line that says so, and status 2 (not an invisible window).
add_test(NAME session_cli_no_display
  COMMAND ${CMAKE_COMMAND} -DVELMORA=$<TARGET_FILE:velmora>
          "-DARGS=--data-dir;${CMAKE_CURRENT_BINARY_DIR}/script_data/no_display"
          -DEXPECT_EXIT=2 "-DEXPECT_ERROR=velmora: no display found .DISPLAY is not set.; use --headless"
          -P ${_velmora_scripts}/run_cli.cmake)
set_tests_properties(session_cli_no_display PROPERTIES
  ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=;SDL_VIDEODRIVER=;VELMORA_TEST=1")
