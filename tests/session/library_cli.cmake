# velmora --import-pgn and --export-pgn headless: counts, the skipped games by number, and a
# library that round-trips.
add_test(NAME session_library_cli
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scripts/library_cli.sh $<TARGET_FILE:velmora>
    ${PROJECT_SOURCE_DIR}/tests/data/pgn/awkward.pgn)
set_tests_properties(session_library_cli PROPERTIES TIMEOUT 120
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy")
