# The services as a player meets them: the real binary runs scripts headless, with no
# configuration file (an empty config folder) and so no service address.
set(_velmora_service_scripts ${CMAKE_CURRENT_LIST_DIR}/scripts)
add_test(NAME services_script_offline
  COMMAND ${CMAKE_COMMAND} -DVELMORA=$<TARGET_FILE:velmora>
          -DSCRIPT=${_velmora_service_scripts}/offline_services.txt
          -DDATA=${CMAKE_CURRENT_BINARY_DIR}/script_data/offline_services -DEXPECT_EXIT=0
          "-DEXPECT_OUTPUT=connectivity: not checked .connectivity_url not set."
          -P ${CMAKE_CURRENT_LIST_DIR}/../session/scripts/run_script.cmake)
set_tests_properties(services_script_offline PROPERTIES TIMEOUT 120
  ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/script_data/offline_config")
