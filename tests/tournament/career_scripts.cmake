# Whole careers played by scripts, one program run per game on one data folder: every game won
# up to the world title, and a knock-out match lost.
foreach(_career title lost)
  add_test(NAME tournament_career_${_career}
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/career.sh $<TARGET_FILE:velmora>
                   ${CMAKE_CURRENT_BINARY_DIR}/career_data/${_career} ${_career})
  set_tests_properties(tournament_career_${_career} PROPERTIES TIMEOUT 300
    ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy")
endforeach()
