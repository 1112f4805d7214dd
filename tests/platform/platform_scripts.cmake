# Two copies of the game on one data folder (see scripts/second_copy.sh).
add_test(NAME platform_second_copy_refused
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scripts/second_copy.sh $<TARGET_FILE:velmora>)
set_tests_properties(platform_second_copy_refused PROPERTIES TIMEOUT 120
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/second_copy_config")
# The same refusals, and an unusable data folder, told in an error box at the desktop (Xvfb).
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME platform_startup_error_box
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24"
          bash ${CMAKE_CURRENT_LIST_DIR}/scripts/startup_error_box.sh $<TARGET_FILE:velmora>)
set_tests_properties(platform_startup_error_box PROPERTIES TIMEOUT 120
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/second_copy_config")
