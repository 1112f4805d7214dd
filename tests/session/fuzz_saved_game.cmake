# A short run of the saved-game fuzzer: its own clang build under this build tree, 30 seconds
# of inputs, no crash and no sanitizer report.
find_program(VELMORA_CLANGXX NAMES clang++ clang++-14)
if(VELMORA_CLANGXX)
  add_test(NAME fuzz_saved_game
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-saved-game 30
      --build-dir ${CMAKE_BINARY_DIR}/fuzz-saved-game)
  set_tests_properties(fuzz_saved_game PROPERTIES TIMEOUT 600 LABELS fuzz RESOURCE_LOCK build-fuzz)
endif()
