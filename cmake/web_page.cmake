# The page: velmora.js, velmora.wasm and velmora.data (the assets and fonts) beside the
# hand-written index.html, its glue and the engine worker, all in <build>/page.
set(VELMORA_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
file(MAKE_DIRECTORY ${VELMORA_PAGE_DIR}/engine)

add_executable(velmora ${PROJECT_SOURCE_DIR}/src/main_web.cpp)
target_link_libraries(velmora PRIVATE app kt)
set_target_properties(velmora PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VELMORA_PAGE_DIR})

# What the page preloads: the generated and authored assets, and the fonts the screens use.
set(VELMORA_WEB_FONTS
  /usr/share/fonts/truetype/lato/Lato-Regular.ttf
  /usr/share/fonts/truetype/lato/Lato-Bold.ttf
  /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
# (SHELL: keeps the repeated option from being merged into one.)
set(preload
  "SHELL:--preload-file ${VELMORA_NATIVE_BUILD}/assets@/assets"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/openings@/assets/openings"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets/opponents@/assets/opponents")
# The rooms' music (the clips of the music manager) is most of the assets: it is fetched from
# page/music when a room first plays it, not loaded before the game starts.
set(VELMORA_WEB_MUSIC _office _generalLibrary _library _loftOffice _coffeeShop _concertHall
  _classRoom)
set(music_copies)
foreach(clip ${VELMORA_WEB_MUSIC})
  list(APPEND preload "SHELL:--exclude-file */audio/${clip}.ogg")
  list(APPEND music_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${VELMORA_NATIVE_BUILD}/assets/audio/${clip}.ogg ${VELMORA_PAGE_DIR}/music/${clip}.ogg)
endforeach()
add_custom_target(velmora_music ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_PAGE_DIR}/music ${music_copies} VERBATIM)

# Each font cut to the characters the screens and the board's lettering draw (Latin, the
# punctuation of names and text, the chess figures), kept at the path the game looks for.
find_program(VELMORA_PYFTSUBSET pyftsubset REQUIRED)
set(VELMORA_WEB_GLYPHS "U+0020-017F,U+2000-206F,U+20AC,U+2122,U+2190-2199,U+2654-265F")
set(subset_fonts)
foreach(font ${VELMORA_WEB_FONTS})
  get_filename_component(name ${font} NAME)
  set(cut ${CMAKE_BINARY_DIR}/fonts/${name})
  add_custom_command(OUTPUT ${cut}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
    COMMAND ${VELMORA_PYFTSUBSET} ${font} --unicodes=${VELMORA_WEB_GLYPHS} --layout-features=*
      --output-file=${cut}
    DEPENDS ${font} VERBATIM)
  list(APPEND subset_fonts ${cut})
  list(APPEND preload "SHELL:--preload-file ${cut}@${font}")
endforeach()
add_custom_target(velmora_fonts DEPENDS ${subset_fonts})

target_link_options(velmora PRIVATE
  ${preload}
  # Threads must exist before the main thread waits for them (it cannot make one while it
  # waits): the texture painters (one a core, at most 16) and the game's own few, made at start.
  "-sPTHREAD_POOL_SIZE=Math.min(navigator.hardwareConcurrency||4,16)+8"
  -sPTHREAD_POOL_SIZE_STRICT=2
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=268435456
  -sMAX_WEBGL_VERSION=2
  -sMIN_WEBGL_VERSION=2
  -sFETCH=1
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web,worker
  -sDEFAULT_PTHREAD_STACK_SIZE=2097152
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
  # SDL's audio needs these and does not ask for them; the names' $ goes through a file.
  @${CMAKE_BINARY_DIR}/web-library-funcs.rsp)
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.rsp
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
set_property(TARGET velmora APPEND PROPERTY LINK_DEPENDS ${VELMORA_NATIVE_BUILD}/assets/books
  ${subset_fonts})
add_dependencies(velmora velmora_fonts)

# The page's own files and the engine worker, copied beside the program on every build.
file(GLOB page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page/*)
set(engine_dir ${PROJECT_SOURCE_DIR}/web/node_modules/stockfish/bin)
# Both lite builds of the engine: the worker starts the threaded one in a cross-origin isolated
# page and the single-threaded one elsewhere; a page fetches only the one it starts.
set(engine_copies)
foreach(build lite-single lite)
  foreach(ext js wasm)
    list(APPEND engine_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
      ${engine_dir}/stockfish-19-${build}.${ext} ${VELMORA_PAGE_DIR}/engine/stockfish-${build}.${ext})
  endforeach()
endforeach()
add_custom_target(velmora_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${VELMORA_PAGE_DIR}
  ${engine_copies}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${engine_dir}/../Copying.txt
    ${VELMORA_PAGE_DIR}/engine/COPYING
  VERBATIM)
