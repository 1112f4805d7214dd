# Each layer of src/ includes only the headers of the layers below it.
add_test(NAME layering_includes COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-layers)
