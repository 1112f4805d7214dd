# The bridge's end-to-end test loads the engine library and reads the built books.
if(TARGET session_tests AND TARGET kt)
  add_dependencies(session_tests kt)
endif()
if(TARGET session_tests AND TARGET books)
  add_dependencies(session_tests books)
endif()
