# Runs one game script on a fresh data folder, headless or (with XVFB_RUN) in a window under
# Xvfb, and checks the exit status and, optionally, that the output matches a pattern.
#   cmake -DVELMORA=... -DSCRIPT=... -DDATA=... -DEXPECT_EXIT=0 [-DEXPECT_OUTPUT=regex]
#         [-DXVFB_RUN=/usr/bin/xvfb-run] -P run_script.cmake
file(REMOVE_RECURSE "${DATA}")
if(XVFB_RUN)
  set(_run "${XVFB_RUN}" -a -s "-screen 0 1600x900x24" "${VELMORA}")
else()
  set(_run "${VELMORA}" --headless)
endif()
# Parallel xvfb-run -a calls may race for the same display number; such a start is retried.
foreach(_attempt RANGE 2)
  execute_process(
    COMMAND ${_run} --data-dir "${DATA}" --script "${SCRIPT}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 280)
  if(NOT XVFB_RUN OR NOT err MATCHES "Xvfb failed to start|no display found|cannot open the window")
    break()
  endif()
  file(REMOVE_RECURSE "${DATA}")
endforeach()
message("${out}")
if(NOT "${status}" STREQUAL "${EXPECT_EXIT}")
  message("${err}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_EXIT}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT out MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match: ${EXPECT_OUTPUT}")
endif()
