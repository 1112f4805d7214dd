# Helpers shared by the folders' CMakeLists.

# velmora_library(NAME [DIR dir] [DEPS targets...])
# One static library from the .cpp files of one folder (not recursive), so a
# new file joins its target without editing CMake. Headers are included by
# their path from src/ ("rules/cg_board.h"). DEPS are linked publicly: they are
# the layers below this one. The library sees its own headers and those of the
# layers it links, nothing else (velmora_include_root), so an include of a
# layer above fails to compile.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  velmora_include_root(${name} ${ARG_DIR} root)
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  velmora_platform_sources(srcs)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velmora_platform_sources(LIST)
# In the browser build a file NAME_web.cpp stands in for NAME.cpp (or is added when there is
# none); the native build leaves the *_web.cpp files out.
function(velmora_platform_sources list)
  set(srcs ${${list}})
  if(EMSCRIPTEN)
    foreach(src ${srcs})
      if(src MATCHES "^(.*)_web\\.cpp$")
        list(REMOVE_ITEM srcs ${CMAKE_MATCH_1}.cpp)
      endif()
    endforeach()
  else()
    list(FILTER srcs EXCLUDE REGEX "_web\\.cpp$")
  endif()
  set(${list} ${srcs} PARENT_SCOPE)
endfunction()

# velmora_include_root(NAME DIR OUT)
# The include folder of one library: build/include/NAME holds the headers of
# DIR under their path from src/ (links to the sources), sub-folders included
# except those that are libraries of their own (they have a CMakeLists.txt).
# OUT gets its path.
function(velmora_include_root name dir out)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(RELATIVE_PATH prefix ${PROJECT_SOURCE_DIR}/src ${dir})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
  file(GLOB_RECURSE libraries RELATIVE ${dir} ${dir}/*/CMakeLists.txt)
  foreach(library ${libraries})
    get_filename_component(sub ${library} DIRECTORY)
    list(FILTER headers EXCLUDE REGEX "^${sub}/")
  endforeach()
  # Made afresh, so a removed or moved header does not linger.
  file(REMOVE_RECURSE ${root})
  foreach(header ${headers})
    get_filename_component(folder ${root}/${prefix}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${dir}/${header} ${root}/${prefix}/${header} SYMBOLIC)
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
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
