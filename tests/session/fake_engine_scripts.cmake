# Scripts the real binary plays headless against the misbehaving engines of tests/engine/fakes,
# and malformed lines that must end with status 2 before anything runs.
set(_velmora_fake_scripts ${CMAKE_CURRENT_LIST_DIR}/scripts)
set(_velmora_fakes ${CMAKE_CURRENT_LIST_DIR}/../engine/fakes)
# An assets folder with an empty books folder in front of the real one: no book move is played,
# so every request reaches the fake engine.
set(_velmora_no_books ${CMAKE_CURRENT_BINARY_DIR}/script_data/assets_without_books)
file(MAKE_DIRECTORY ${_velmora_no_books}/books)
# name, expected exit status, output pattern, fake engine ("-": the real one; a path as it is)
set(_velmora_fake_cases
  "malformed_escape|2|unknown command .foo.x1b.31mred.|-"
  "malformed_wait_nan|2|line 3: wait: SECONDS must be a number|-"
  "malformed_wait_negative|2|line 3: wait: SECONDS must be a number|-"
  "malformed_promotion_letter|2|line 3: move: \"e2e4q\" is not a coordinate move|-"
  "engine_illegal_reply|0|line 5: ok expect popup Warning.*line 7: ok press Warning/SecondAnswer.*line 9: ok move d2d4.*line 10: moves d2d4.$|illegal_reply.sh"
  "engine_missing|0|line 3: ok wait 1.notice: No chess engine was found at /nonexistent.*line 8: ok expect popup Warning.*line 10: ok expect text Try again|/nonexistent"
  "engine_slow_think|0|line 4: ok wait-engine ....|slow_think.sh")
foreach(_case ${_velmora_fake_cases})
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _exit)
  list(GET _parts 2 _pattern)
  list(GET _parts 3 _engine)
  set(_env "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;VELMORA_ASSETS=${_velmora_no_books}")
  if(NOT _engine STREQUAL "-")
    if(_engine MATCHES "^/")
      list(APPEND _env "VELMORA_ENGINE=${_engine}")
    else()
      list(APPEND _env "VELMORA_ENGINE=${_velmora_fakes}/${_engine}")
    endif()
  endif()
  add_test(NAME session_script_${_name}
    COMMAND ${CMAKE_COMMAND} -DVELMORA=$<TARGET_FILE:velmora>
      -DSCRIPT=${_velmora_fake_scripts}/${_name}.txt
      -DDATA=${CMAKE_CURRENT_BINARY_DIR}/script_data/${_name} -DEXPECT_EXIT=${_exit}
      "-DEXPECT_OUTPUT=${_pattern}" -P ${_velmora_fake_scripts}/run_script.cmake)
  set_tests_properties(session_script_${_name} PROPERTIES TIMEOUT 300 ENVIRONMENT "${_env}")
endforeach()
