# The windowed game over the real composition root: its test needs the app layer, so it gets
# its own executable beside presentation_tests_gl.
add_executable(window_app_tests_gl ${CMAKE_CURRENT_LIST_DIR}/window/window_app_gl_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/window_input_gl_test.cpp)
target_link_libraries(window_app_tests_gl PRIVATE app GTest::gtest_main GTest::gmock)
target_compile_definitions(window_app_tests_gl PRIVATE
  VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME window_app_tests_gl
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:window_app_tests_gl>)
set_tests_properties(window_app_tests_gl PROPERTIES
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 300)
