# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -P run_sanitized.cmake
# Configures a sanitizer build, builds the stored-data, engine and PGN tests in it and runs them;
# any sanitizer report fails the run.
find_program(CCACHE ccache)
set(_launcher)
if(CCACHE)
  set(_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE} -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS_DEBUG=-O0" "-DCMAKE_C_FLAGS_DEBUG=-O0" -DVELMORA_SANITIZE=ON
    -DVELMORA_WERROR=OFF -DVELMORA_BENCH=OFF ${_launcher}
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the sanitizer build failed")
endif()
# Two compile jobs: the rest of the suite runs beside this test.
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j 2
    --target stored_data_tests engine_tests kt rules_tests
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message("${out}")
  message(FATAL_ERROR "building the sanitizer build failed")
endif()
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0:halt_on_error=1")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
# The rules core's readers of outside text only (PGN, FEN, moves): its perft runs too long here.
set(_filter_rules_tests "--gtest_filter=*Pgn*:Readers.*:Fen.*:*Notation*:*San*")
foreach(_tests stored_data_tests engine_tests rules_tests)
  execute_process(COMMAND ${BUILD_DIR}/bin/${_tests} --gtest_brief=1 ${_filter_${_tests}}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  message("${out}")
  if(NOT status EQUAL 0 OR err MATCHES "runtime error|AddressSanitizer|LeakSanitizer")
    message("${err}")
    message(FATAL_ERROR "${_tests} failed under the sanitizers")
  endif()
endforeach()
