# The profile's script commands in the real binary, headless, on a fresh data folder; run from
# the source tree so that the script names its pictures by relative path.
add_test(NAME profile_script
  COMMAND ${CMAKE_COMMAND} -DVELMORA=$<TARGET_FILE:velmora>
    -DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/scripts/profile.txt
    -DDATA=${CMAKE_CURRENT_BINARY_DIR}/script_data/profile -DEXPECT_EXIT=0
    "-DEXPECT_OUTPUT=line 3: profile.PLAYER.0.default.*line 4: ok type Login/_inputName: 7 of 9 accepted, field \"knight7\".*line 5: ok photo tests/data/pictures/small.jpg: portrait 256x256.*line 6: ok photo tests/data/pictures/missing.png: alert \"Load Image\".*line 7: ok photo camera: .*line 8: profile.KNIGHT7.0.256x256"
    -P ${PROJECT_SOURCE_DIR}/tests/session/scripts/run_script.cmake
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(profile_script PROPERTIES TIMEOUT 120
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy")
