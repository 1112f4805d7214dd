# The program's version: the project version, plus where the checkout stands when built from a
# git checkout ("0.1.0" on the tag v0.1.0, "0.1.0+5.g1a2b3c4" five commits after it,
# "0.1.0+g1a2b3c4" with no tag). The result is a valid Debian version, so the package carries it
# too. Written into <build>/generated/velmora_version.h as VELMORA_VERSION; the Makefile
# configures on every build, so the header follows the checkout.
function(velmora_version out)
  set(version ${PROJECT_VERSION})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} describe --tags --always --match "v[0-9]*"
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND described)
      if(described MATCHES "^v[0-9][^-]*-([0-9]+)-(g[0-9a-f]+)$")
        string(APPEND version "+${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
      elseif(described MATCHES "^[0-9a-f]+$")
        string(APPEND version "+g${described}")
      endif()
    endif()
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

# The date of the checkout's last commit (the release date of the AppStream data and the
# changelog); the build's own date outside a checkout (SOURCE_DATE_EPOCH when set).
function(velmora_release_date day rfc2822)
  string(TIMESTAMP today "%Y-%m-%d" UTC)
  string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cs%n%cD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE dates OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND dates MATCHES "^([0-9-]+)\n(.+)$")
      set(today ${CMAKE_MATCH_1})
      set(now ${CMAKE_MATCH_2})
    endif()
  endif()
  set(${day} ${today} PARENT_SCOPE)
  set(${rfc2822} ${now} PARENT_SCOPE)
endfunction()

velmora_version(VELMORA_VERSION)
velmora_release_date(VELMORA_RELEASE_DATE VELMORA_CHANGELOG_DATE)
set(VELMORA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora_version.h.in
  ${VELMORA_GENERATED_DIR}/velmora_version.h @ONLY)
add_library(velmora_version INTERFACE)
target_include_directories(velmora_version INTERFACE ${VELMORA_GENERATED_DIR})
