# The web build (with emscripten; see cmake/emscripten-toolchain.cmake): the
# core as WebAssembly, the browser player (player/zub.js, zub.wasm and
# index.html) and the headless runner for Node.js (zub-headless.js), which
# reads and writes the real files of the machine it runs on.
#
# Everything is compiled with -fexceptions: the interpreter is C++ and
# reports script errors as exceptions, and libopenmpt uses exceptions inside;
# emscripten catches none unless the code is built so.

# The libraries, built by scripts/web/build-libs.sh into a cache folder named
# after that script's contents and the compiler, so that build folders and CI
# runs on one machine build them once.
set(ZUB_WEB_LIBS "" CACHE PATH "Prefix of the web libraries (empty: a folder under ZUB_WEB_CACHE)")
set(ZUB_BUILD_LIBS_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/web/build-libs.sh)
if(NOT ZUB_WEB_LIBS)
  if(DEFINED ENV{ZUB_WEB_CACHE} AND NOT "$ENV{ZUB_WEB_CACHE}" STREQUAL "")
    set(cache "$ENV{ZUB_WEB_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache "$ENV{XDG_CACHE_HOME}/zub")
  else()
    set(cache "$ENV{HOME}/.cache/zub")
  endif()
  file(SHA256 ${ZUB_BUILD_LIBS_SCRIPT} script_hash)
  string(SHA256 key "${script_hash} ${EMSCRIPTEN_VERSION} ${CMAKE_CXX_COMPILER_VERSION}")
  string(SUBSTRING ${key} 0 12 key)
  set(ZUB_WEB_LIBS_DIR "${cache}/web-libs-${key}")
else()
  set(ZUB_WEB_LIBS_DIR "${ZUB_WEB_LIBS}")
endif()
set(ZUB_WEB_LIB_FILES)
foreach(lib lua5.1-c++ lua5.1-mime lzo2 openmpt stb)
  list(APPEND ZUB_WEB_LIB_FILES ${ZUB_WEB_LIBS_DIR}/lib/lib${lib}.a)
endforeach()
add_custom_command(OUTPUT ${ZUB_WEB_LIBS_DIR}/versions.txt
  BYPRODUCTS ${ZUB_WEB_LIB_FILES}
  COMMAND ${ZUB_BUILD_LIBS_SCRIPT} ${ZUB_WEB_LIBS_DIR}
  DEPENDS ${ZUB_BUILD_LIBS_SCRIPT}
  USES_TERMINAL
  COMMENT "Web libraries in ${ZUB_WEB_LIBS_DIR}")
add_custom_target(web_libs DEPENDS ${ZUB_WEB_LIBS_DIR}/versions.txt)

add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The core as in the desktop build; plug-ins cannot load in a page
# (platform/dynamic_library.cpp says so), and the socket core and the C
# library's rand() are replaced (backends/web).
file(GLOB_RECURSE ZUB_CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER ZUB_CORE_SOURCES EXCLUDE REGEX "/app/[^/]*_main\\.cpp$|/platform/sdl_[^/]*\\.cpp$|/backends/")
set_source_files_properties(src/platform/rasterizer.cpp PROPERTIES COMPILE_OPTIONS "-O3")
add_library(zubcore STATIC ${ZUB_CORE_SOURCES} src/backends/web/c_rand.cpp src/backends/web/socket_stub.cpp)
add_dependencies(zubcore web_libs)
target_include_directories(zubcore PUBLIC src include)
# Not as imported targets: the folders exist only once web_libs has run.
target_include_directories(zubcore SYSTEM PUBLIC ${ZUB_WEB_LIBS_DIR}/include ${ZUB_WEB_LIBS_DIR}/include/lua5.1
                           ${ZUB_WEB_LIBS_DIR}/include/stb ${ZUB_WEB_LIBS_DIR}/include/lzo)
target_link_libraries(zubcore PUBLIC ${ZUB_WEB_LIB_FILES})

# The headless runner for Node.js, on the machine's own files.
add_executable(zub-headless src/app/headless_main.cpp)
target_link_libraries(zub-headless PRIVATE zubcore)
target_link_options(zub-headless PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)

# The browser player: player/zub.js, zub.wasm and the page, index.html.
file(GLOB ZUB_WEB_SHELL_SOURCES CONFIGURE_DEPENDS src/backends/web/web_*.cpp)
add_executable(zub src/app/web_main.cpp ${ZUB_WEB_SHELL_SOURCES})
target_link_libraries(zub PRIVATE zubcore)
set_target_properties(zub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/player)
target_link_options(zub PRIVATE -sENVIRONMENT=web -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']")
set(ZUB_PAGE ${CMAKE_BINARY_DIR}/player/index.html)
add_custom_command(OUTPUT ${ZUB_PAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/backends/web/index.html ${ZUB_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/src/backends/web/index.html)
add_custom_target(page ALL DEPENDS ${ZUB_PAGE})

install(FILES ${CMAKE_BINARY_DIR}/player/zub.js ${CMAKE_BINARY_DIR}/player/zub.wasm ${ZUB_PAGE}
        DESTINATION share/zub/web)
