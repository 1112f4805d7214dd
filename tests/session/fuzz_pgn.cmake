# A short run of the PGN reader fuzzer: its own clang build under this build tree, 30 seconds of
# inputs, no crash and no sanitizer report.
find_program(VELMORA_CLANGXX NAMES clang++ clang++-14)
if(VELMORA_CLANGXX)
  add_test(NAME fuzz_pgn
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-pgn 30 --build-dir ${CMAKE_BINARY_DIR}/fuzz-pgn)
  set_tests_properties(fuzz_pgn PROPERTIES TIMEOUT 600 LABELS fuzz)
endif()
