# The sound device test plays the generated clips.
if(TARGET audio AND TARGET app_tests)
  add_dependencies(app_tests audio)
endif()

# The same sounds in the window, through the real mixer on SDL's disk driver.
# Its data folder is its own: session_script_window_sound uses script_data/window_sound.
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME window_sound_script
  COMMAND ${CMAKE_COMMAND} -DXVFB_RUN=${XVFB_RUN} -DVELMORA=$<TARGET_FILE:velmora>
          -DSCRIPT=${PROJECT_SOURCE_DIR}/tests/session/scripts/sound.txt
          -DDATA=${CMAKE_CURRENT_BINARY_DIR}/script_data/window_sound_device
          -P ${CMAKE_CURRENT_LIST_DIR}/scripts/window_sound.cmake)
set_tests_properties(window_sound_script PROPERTIES TIMEOUT 300
  ENVIRONMENT "VELMORA_TEST=1;LIBGL_ALWAYS_SOFTWARE=1")
