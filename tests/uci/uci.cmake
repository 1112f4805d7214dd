# velmora-uci as other chess programs meet it: the protocol run, and a match on a short clock
# against the real engine (20 games at 2 s + 50 ms a side, colours alternating).
if(TARGET velmora-uci)
  add_executable(uci_match ${CMAKE_CURRENT_LIST_DIR}/uci_match.cpp)
  target_link_libraries(uci_match PRIVATE engine velmora_version)
  add_test(NAME uci_conformance
    COMMAND $<TARGET_FILE:uci_match> conformance $<TARGET_FILE:velmora-uci>)
  set_tests_properties(uci_conformance PROPERTIES TIMEOUT 120)
  # Command sequences and the answers they must give, piped in whole and driven line by line.
  add_executable(uci_protocol_tests ${CMAKE_CURRENT_LIST_DIR}/uci_protocol_test.cpp)
  target_link_libraries(uci_protocol_tests PRIVATE engine velmora_version GTest::gtest_main)
  target_compile_definitions(uci_protocol_tests PRIVATE
    VELMORA_UCI="$<TARGET_FILE:velmora-uci>"
    VELMORA_FAKE_ENGINES="${CMAKE_CURRENT_LIST_DIR}/../engine/fakes")
  add_dependencies(uci_protocol_tests velmora-uci)
  gtest_discover_tests(uci_protocol_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  # A short match in a real GUI (xboard and its polyglot adapter under Xvfb); skipped with a
  # message when they are not installed.
  add_test(NAME uci_match_in_xboard
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/xboard_match.sh $<TARGET_FILE:velmora-uci>
      ${CMAKE_BINARY_DIR}/xboard_match 2)
  set_tests_properties(uci_match_in_xboard PROPERTIES TIMEOUT 400 SKIP_RETURN_CODE 77)
  find_program(VELMORA_STOCKFISH stockfish PATHS /usr/games)
  if(VELMORA_STOCKFISH)
    add_test(NAME uci_match_against_stockfish
      COMMAND $<TARGET_FILE:uci_match> match $<TARGET_FILE:velmora-uci> ${VELMORA_STOCKFISH}
        20 2000 50)
    set_tests_properties(uci_match_against_stockfish PROPERTIES TIMEOUT 400)
  endif()
endif()
