# The velmora-perft command line: counts, divide output and the exit code for a bad FEN.
if(TARGET velmora-perft)
  add_test(NAME rules_perft_tool
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/perft_tool_test.sh $<TARGET_FILE:velmora-perft>)
endif()
