# Runs the binary with the given arguments (a ;-list) and checks its exit status and that its
# error output matches a pattern.
#   cmake -DVELMORA=... "-DARGS=a;b" -DEXPECT_EXIT=2 -DEXPECT_ERROR=regex -P run_cli.cmake
if(DEFINED PREPARE_FILE)
  file(WRITE "${PREPARE_FILE}" "not a folder\n")
endif()
execute_process(COMMAND "${VELMORA}" ${ARGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
message("${out}${err}")
if(NOT "${status}" STREQUAL "${EXPECT_EXIT}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_EXIT}")
endif()
if(DEFINED EXPECT_ERROR AND NOT err MATCHES "${EXPECT_ERROR}")
  message(FATAL_ERROR "error output does not match: ${EXPECT_ERROR}")
endif()
