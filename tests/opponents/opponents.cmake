# The catalogue's own checks read the drawn portraits and scaled flags of the build tree.
if(TARGET opponents_tests AND TARGET portraits)
  add_dependencies(opponents_tests portraits)
endif()
if(TARGET app_tests AND TARGET portraits)
  add_dependencies(app_tests portraits)
endif()
