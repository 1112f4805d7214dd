# Helpers shared by the folders' CMakeLists.

# velmora_library(NAME [DIR dir] [DEPS targets...])
# One static library from the .cpp files of one folder (not recursive), so a
# new file joins its target without editing CMake. Headers are included from
# src/ ("rules/cg_board.h"). DEPS are linked publicly: they are the layers
# below this one.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velmora_tests(NAME DIR dir DEPS targets...)
# One GoogleTest executable from a tests folder. Files named *_gl_test.cpp
# need a window: they go into NAME_gl, which ctest runs under xvfb-run.
function(velmora_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB all CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB gl CONFIGURE_DEPENDS ${ARG_DIR}/*_gl_test.cpp)
  set(plain ${all})
  if(gl)
    list(REMOVE_ITEM plain ${gl})
  endif()
  if(plain)
    add_executable(${name} ${plain})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
      VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy")
  endif()
  if(gl)
    add_executable(${name}_gl ${gl})
    target_link_libraries(${name}_gl PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_gl PRIVATE
      VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    find_program(XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${name}_gl
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}_gl>)
    set_tests_properties(${name}_gl PROPERTIES
      ENVIRONMENT "VELMORA_TEST=1;SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1"
      TIMEOUT 900)
  endif()
endfunction()
