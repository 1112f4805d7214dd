# The engine layer's extra checks: the library's exports and the built books.
if(TARGET engine_tests AND TARGET kt)
  add_dependencies(engine_tests kt)
endif()

if(TARGET kt)
  add_test(NAME kt_exports_only_entry_points
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:kt>
      -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_kt_exports.cmake)
endif()

if(TARGET books)
  # The sanitizer build runs the engine tests only; it need not build the books.
  if(TARGET engine_tests AND NOT VELMORA_SANITIZE)
    add_dependencies(engine_tests books)
  endif()
  find_program(POLYGLOT_EXE polyglot PATHS /usr/games)
  add_test(NAME opening_books_built_distinct_and_readable
    COMMAND ${CMAKE_COMMAND} -DBOOK_DIR=${VELMORA_ASSETS_BUILD_DIR}/books
      -DPOLYGLOT=${POLYGLOT_EXE} "-DNAMES=${VELMORA_BOOK_NAMES}"
      -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_books.cmake)
endif()

# Misbehaving engines (tests/engine/fakes) the library and the session are tried against.
if(TARGET engine_tests)
  target_compile_definitions(engine_tests PRIVATE
    VELMORA_FAKE_ENGINES="${CMAKE_CURRENT_LIST_DIR}/fakes")
endif()
