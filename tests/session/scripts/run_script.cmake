# Runs one game script headless on a fresh data folder and checks the exit status and,
# optionally, that the output matches a pattern.
#   cmake -DVELMORA=... -DSCRIPT=... -DDATA=... -DEXPECT_EXIT=0 [-DEXPECT_OUTPUT=regex] -P run_script.cmake
file(REMOVE_RECURSE "${DATA}")
execute_process(
  COMMAND "${VELMORA}" --headless --data-dir "${DATA}" --script "${SCRIPT}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 280)
message("${out}")
if(NOT "${status}" STREQUAL "${EXPECT_EXIT}")
  message("${err}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_EXIT}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT out MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match: ${EXPECT_OUTPUT}")
endif()
