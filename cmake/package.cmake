# Installing and the Debian package (`make package`, or `cmake --build build --target package`):
# velmora-chess_<version>_amd64.deb with the programs, the assets, the menu entry, the icons, the
# AppStream data, the manual pages and the copyright file.

set(VELMORA_HOMEPAGE "https://velmora-chess.example.org" CACHE STRING
  "The game's home page, named in the package and the AppStream data")
set(VELMORA_SCREENSHOT_URL "${VELMORA_HOMEPAGE}/screens" CACHE STRING
  "Where the AppStream data finds the pictures of docs/screens")
set(VELMORA_MAINTAINER "Velmora Chess developers <packages@velmora-chess.example.org>" CACHE STRING
  "The package's maintainer, name and address")
set(VELMORA_APP_ID org.velmora.VelmoraChess)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

install(TARGETS velmora velmora-uci RUNTIME DESTINATION ${VELMORA_INSTALL_BINDIR})
install(TARGETS kt LIBRARY DESTINATION ${VELMORA_INSTALL_LIBDIR})
# The authored assets, then the generated ones of the build tree (the same catalogue among them).
install(DIRECTORY ${VELMORA_ASSETS_SOURCE_DIR}/ DESTINATION ${VELMORA_INSTALL_ASSETSDIR}
  PATTERN README.md EXCLUDE)
install(DIRECTORY ${VELMORA_ASSETS_BUILD_DIR}/ DESTINATION ${VELMORA_INSTALL_ASSETSDIR}
  PATTERN ".*" EXCLUDE)

install(FILES ${packaging}/${VELMORA_APP_ID}.desktop DESTINATION share/applications)
configure_file(${packaging}/${VELMORA_APP_ID}.metainfo.xml.in
  ${packaging_out}/${VELMORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_out}/${VELMORA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${packaging}/velmora-chess.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${packaging}/copyright DESTINATION share/doc/velmora-chess)

# Compressed as Debian wants them: gzip -9 without a name or a time stamp, so builds repeat.
configure_file(${packaging}/changelog.in ${packaging_out}/changelog @ONLY)
set(gzipped)
foreach(page velmora.6 velmora-uci.6)
  add_custom_command(OUTPUT ${packaging_out}/${page}.gz
    COMMAND gzip -9n -c ${packaging}/${page} > ${packaging_out}/${page}.gz
    DEPENDS ${packaging}/${page} VERBATIM)
  list(APPEND gzipped ${packaging_out}/${page}.gz)
  install(FILES ${packaging_out}/${page}.gz DESTINATION share/man/man6)
endforeach()
add_custom_command(OUTPUT ${packaging_out}/changelog.gz
  COMMAND gzip -9n -c ${packaging_out}/changelog > ${packaging_out}/changelog.gz
  DEPENDS ${packaging_out}/changelog VERBATIM)
list(APPEND gzipped ${packaging_out}/changelog.gz)
install(FILES ${packaging_out}/changelog.gz DESTINATION share/doc/velmora-chess)

# The PNG icons, rendered from the SVG.
find_program(RSVG_CONVERT rsvg-convert)
set(icons)
if(RSVG_CONVERT)
  foreach(size 48 64 128 256 512)
    set(png ${packaging_out}/icons/${size}x${size}/velmora-chess.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${packaging}/velmora-chess.svg
      DEPENDS ${packaging}/velmora-chess.svg VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "No rsvg-convert (install librsvg2-bin): the PNG icons are not made")
endif()
add_custom_target(packaging_files ALL DEPENDS ${gzipped} ${icons})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-chess)
set(CPACK_PACKAGE_VERSION ${VELMORA_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora Chess developers")
set(CPACK_PACKAGE_CONTACT ${VELMORA_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess in 3D against computer opponents, with a tournament career")
# The extended description; CPack indents it and puts the summary first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmora Chess is a chess game drawn in 3D, with an optional 2D top view.
The player meets 32 computer opponents, each with a name, portrait,
country, rating, playing style and opening repertoire, played by the
Stockfish chess engine; follows a tournament career of five levels from a
local Swiss tournament to the world championship; reviews finished games
with the engine; and keeps a library of every game with PGN export.

The velmora-uci program offers each opponent as a UCI engine to other
chess programs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMORA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "stockfish")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-lato, fonts-ebgaramond, fonts-dejavu-core, speech-dispatcher")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "polyglot, xboard")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
