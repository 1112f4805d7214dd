# The app tests play whole games against the real engine through the engine library.
if(TARGET app_tests AND TARGET kt)
  add_dependencies(app_tests kt)
endif()
