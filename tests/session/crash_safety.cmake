# A game killed mid-play continues from the last completed move (see scripts/crash_safety.sh).
# Cases: one move, after a capture (3), at the promotion (9), with the promotion popup still
# open (9-open), after each side's castling (16, 17).
add_test(NAME session_crash_safety
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scripts/crash_safety.sh $<TARGET_FILE:velmora>
    1 3 9 9-open 16 17)
set_tests_properties(session_crash_safety PROPERTIES TIMEOUT 300
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy")
