# The career's standings on screen in a real window (needs the app layer: its own executable).
add_executable(tournament_screens_tests_gl
  ${CMAKE_CURRENT_LIST_DIR}/window/tournament_screens_gl_test.cpp)
target_link_libraries(tournament_screens_tests_gl PRIVATE app GTest::gtest_main GTest::gmock)
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME tournament_screens_tests_gl
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:tournament_screens_tests_gl>)
set_tests_properties(tournament_screens_tests_gl PROPERTIES
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 300)
