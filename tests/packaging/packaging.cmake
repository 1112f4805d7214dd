# The installed game: the per-user folders (unit tests), a `cmake --install` prefix played from
# as a player would, and the Debian package installed into a fresh Debian (label "package":
# root, debootstrap and the Debian mirror; skipped with a message where they are missing).
velmora_tests(packaging_tests DIR ${CMAKE_CURRENT_LIST_DIR} DEPS platform)

add_test(NAME packaging_install_prefix
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_check.sh ${CMAKE_BINARY_DIR} ${VELMORA_VERSION})
set_tests_properties(packaging_install_prefix PROPERTIES TIMEOUT 600)

add_test(NAME packaging_deb_in_chroot
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb_check.sh ${CMAKE_BINARY_DIR} ${VELMORA_VERSION})
set_tests_properties(packaging_deb_in_chroot PROPERTIES LABELS package TIMEOUT 1800
  SKIP_RETURN_CODE 77)
