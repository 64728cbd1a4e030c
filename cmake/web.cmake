# The web build (with emscripten; see cmake/emscripten-toolchain.cmake): the
# folders of src/ as WebAssembly, the browser player (player/zub.js, zub.wasm
# and index.html) and the headless runner for Node.js (zub-headless.js), which
# reads and writes the real files of the machine it runs on.
#
# Everything is compiled with -fexceptions: the interpreter is C++ and
# reports script errors as exceptions, and libopenmpt uses exceptions inside;
# emscripten catches none unless the code is built so.

include(${CMAKE_CURRENT_LIST_DIR}/source_cache.cmake)

# The libraries, built by scripts/web/build-libs.sh into a cache folder named
# after that script's contents and the compiler, so that build folders and CI
# runs on one machine build them once.
set(ZUB_WEB_LIBS "" CACHE PATH "Prefix of the web libraries (empty: a folder under ZUB_WEB_CACHE)")
set(ZUB_BUILD_LIBS_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/web/build-libs.sh)
if(NOT ZUB_WEB_LIBS)
  if(DEFINED ENV{ZUB_WEB_CACHE} AND NOT "$ENV{ZUB_WEB_CACHE}" STREQUAL "")
    set(cache "$ENV{ZUB_WEB_CACHE}")
  else()
    zub_user_cache(cache)
  endif()
  file(SHA256 ${ZUB_BUILD_LIBS_SCRIPT} script_hash)
  file(SHA256 ${CMAKE_SOURCE_DIR}/scripts/fetch-source.sh fetch_script_hash)
  string(SHA256 key "${script_hash} ${fetch_script_hash} ${EMSCRIPTEN_VERSION} ${CMAKE_CXX_COMPILER_VERSION}")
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
  COMMAND ${ZUB_BUILD_LIBS_SCRIPT} ${ZUB_WEB_LIBS_DIR} ${ZUB_SOURCES_DIR}
  DEPENDS ${ZUB_BUILD_LIBS_SCRIPT} ${CMAKE_SOURCE_DIR}/scripts/fetch-source.sh
  USES_TERMINAL
  COMMENT "Web libraries in ${ZUB_WEB_LIBS_DIR}")
add_custom_target(web_libs DEPENDS ${ZUB_WEB_LIBS_DIR}/versions.txt)

add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The packages the folders name, made of the libraries above. (Plain
# interface libraries: their folders exist only once web_libs has run.)
function(zub_web_package name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  string(TOLOWER "zub_web_${name}" target)
  add_library(${target} INTERFACE)
  add_dependencies(${target} web_libs)
  list(TRANSFORM ARG_INCLUDES PREPEND ${ZUB_WEB_LIBS_DIR}/include)
  list(TRANSFORM ARG_LIBS PREPEND ${ZUB_WEB_LIBS_DIR}/lib/)
  target_include_directories(${target} SYSTEM INTERFACE ${ARG_INCLUDES})
  target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  add_library(PkgConfig::${name} ALIAS ${target})
endfunction()
zub_web_package(LUA INCLUDES /lua5.1 / LIBS liblua5.1-c++.a liblua5.1-mime.a)
# The desktop build's names for the interpreter (cmake/lua.cmake), and its
# own headers (lstate.h, ...) for code that reads its structures: those of
# the source the web library was built from.
add_library(zub::lua ALIAS zub_web_lua)
add_library(zub_lua_internals INTERFACE)
target_include_directories(zub_lua_internals SYSTEM INTERFACE ${ZUB_SOURCES_DIR}/lua5.1/src)
target_link_libraries(zub_lua_internals INTERFACE zub_web_lua)
add_library(zub::lua_internals ALIAS zub_lua_internals)
zub_web_package(LZO INCLUDES /lzo / LIBS liblzo2.a)
zub_web_package(STB INCLUDES /stb LIBS libstb.a)
zub_web_package(OPENMPT INCLUDES / LIBS libopenmpt.a)
# The socket core is backends/web's stand-in; mime comes with LUA above.
set(LUASOCKET_CORE zub_web_stand_ins)
set(LUASOCKET_MIME "")

add_subdirectory(src)

# The page's own files beside the player: the page and its service worker.
set(ZUB_PAGE_FILES)
foreach(name index.html sw.js)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/player/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/backends/web/${name} ${CMAKE_BINARY_DIR}/player/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/src/backends/web/${name})
  list(APPEND ZUB_PAGE_FILES ${CMAKE_BINARY_DIR}/player/${name})
endforeach()
add_custom_target(page ALL DEPENDS ${ZUB_PAGE_FILES})

install(FILES ${CMAKE_BINARY_DIR}/player/zub.js ${CMAKE_BINARY_DIR}/player/zub.wasm ${ZUB_PAGE_FILES}
        DESTINATION share/zub/web)
