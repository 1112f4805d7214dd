# The sound device test plays the generated clips.
if(TARGET audio AND TARGET app_tests)
  add_dependencies(app_tests audio)
endif()
