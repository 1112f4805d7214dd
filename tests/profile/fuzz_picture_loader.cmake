# A short run of the picture-loader fuzzer: its own clang build under this build tree, 30
# seconds of inputs, no crash and no sanitizer report.
find_program(VELMORA_CLANGXX NAMES clang++ clang++-14)
if(VELMORA_CLANGXX)
  add_test(NAME fuzz_picture_loader
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-picture-loader 30
      --build-dir ${CMAKE_BINARY_DIR}/fuzz-picture-loader)
  set_tests_properties(fuzz_picture_loader PROPERTIES TIMEOUT 600 LABELS fuzz RESOURCE_LOCK build-fuzz)
endif()
