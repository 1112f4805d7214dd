# The app tests play whole games against the real engine through the engine library.
if(TARGET app_tests AND TARGET kt)
  add_dependencies(app_tests kt)
endif()
# The misbehaving engines the engine-failure tests play against.
if(TARGET app_tests)
  target_compile_definitions(app_tests PRIVATE
    VELMORA_FAKE_ENGINES="${CMAKE_CURRENT_LIST_DIR}/../engine/fakes")
endif()
