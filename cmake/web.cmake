# The browser build (emscripten): the libraries come from the cache folder that
# scripts/build-web-libs fills, the assets from a native build folder, and the page, its
# worker glue and the engine worker from web/.
set(VELMORA_WEB_CACHE "$ENV{HOME}/.cache/velmora-web" CACHE PATH
  "The folder scripts/build-web-libs built the WebAssembly libraries into")
set(VELMORA_NATIVE_BUILD "${PROJECT_SOURCE_DIR}/build" CACHE PATH
  "A native build folder whose generated assets the page packages")
set(VELMORA_WEB_PREFIX ${VELMORA_WEB_CACHE}/prefix)
if(NOT EXISTS ${VELMORA_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "no WebAssembly libraries in ${VELMORA_WEB_PREFIX}: run scripts/install-deps --web")
endif()
if(NOT EXISTS ${VELMORA_NATIVE_BUILD}/assets/books)
  message(FATAL_ERROR "no generated assets in ${VELMORA_NATIVE_BUILD}/assets: run make build first")
endif()

# pkg-config finds only the WebAssembly libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${VELMORA_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
list(APPEND CMAKE_FIND_ROOT_PATH ${VELMORA_WEB_PREFIX})

# Every object shares the one memory of the page's threads.
add_compile_options(-pthread)
add_link_options(-pthread)
# EM_ASM's JavaScript names its arguments $0, $1...; members only the native side uses stay.
add_compile_options(-Wno-dollar-in-identifier-extension -Wno-unused-private-field)

# Stand-ins for the C library headers the browser lacks.
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web-shims)

# The header-only libraries, copied into the cache from Debian's packages.
foreach(target nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${VELMORA_WEB_PREFIX}/include)
endforeach()
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
set_target_properties(spdlog::spdlog PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS "SPDLOG_FMT_EXTERNAL;SPDLOG_NO_TLS"
  INTERFACE_LINK_LIBRARIES fmt::fmt)
add_library(web_none INTERFACE)
add_library(PkgConfig::LIBCURL ALIAS web_none)
