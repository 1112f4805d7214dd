# The bridge's end-to-end test loads the engine library and reads the built books.
if(TARGET session_tests AND TARGET kt)
  add_dependencies(session_tests kt)
endif()
if(TARGET session_tests AND TARGET books)
  add_dependencies(session_tests books)
endif()
# The misbehaving engines of tests/engine/fakes, played through the session.
if(TARGET session_tests)
  target_compile_definitions(session_tests PRIVATE
    VELMORA_FAKE_ENGINES="${CMAKE_CURRENT_LIST_DIR}/../engine/fakes")
endif()
