# The stored-data tests take the readers' own sources (saved games, the career, camera presets)
# rather than the whole session, tournament and presentation libraries, so that the sanitizer
# build below stays small.
target_sources(stored_data_tests PRIVATE ${PROJECT_SOURCE_DIR}/src/session/saved_game.cpp
  ${PROJECT_SOURCE_DIR}/src/session/saved_game_store.cpp
  ${PROJECT_SOURCE_DIR}/src/tournament/tournament_model.cpp
  ${PROJECT_SOURCE_DIR}/src/presentation/camera_rotate.cpp)
# Their headers without their libraries' links.
foreach(layer session tournament presentation)
  target_include_directories(stored_data_tests PRIVATE $<TARGET_PROPERTY:${layer},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()

# The stored-data and engine tests again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build tree of their own (only those targets are built).
# Not run from inside that build itself.
if(VELMORA_SANITIZE)
  return()
endif()
add_test(NAME sanitized_stored_data_and_engine_tests
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DBUILD_DIR=${CMAKE_BINARY_DIR}/sanitize -P ${CMAKE_CURRENT_LIST_DIR}/scripts/run_sanitized.cmake)
set_tests_properties(sanitized_stored_data_and_engine_tests PROPERTIES TIMEOUT 1500
  LABELS sanitize PROCESSORS 2)
