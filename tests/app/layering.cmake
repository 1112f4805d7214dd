# Each layer of src/ includes only the headers of the layers below it.
add_test(NAME layering_includes COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-layers)

# The build itself refuses it: one source that includes an app header, compiled with the session
# library's include folders (its own and those of the layers it links), must fail on that include;
# with the app library's folders the same source compiles, so the failure is the layering's.
foreach(case "session;layering_refuses_upper_include" "app;layering_compiles_with_upper_layer")
  list(GET case 0 layer)
  list(GET case 1 test)
  add_test(NAME ${test}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++${CMAKE_CXX_STANDARD} -fsyntax-only
      "-I$<JOIN:$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>,;-I>"
      ${CMAKE_CURRENT_LIST_DIR}/layering/upper_include.cpp
    COMMAND_EXPAND_LISTS)
endforeach()
set_tests_properties(layering_refuses_upper_include PROPERTIES
  PASS_REGULAR_EXPRESSION "app/game_root\\.h: No such file")
