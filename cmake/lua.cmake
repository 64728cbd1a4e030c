# The interpreter: Lua 5.1 from Debian's source package (pinned, with the web
# build's libraries, in scripts/fetch-source.sh), compiled as C++ so that a
# Lua error is a C++ exception that runs the destructors of the frames it
# leaves, at -O2 and position-independent (-fPIE: the programs are PIE, as
# Debian's are), as a static archive. Debian's patches give the C API C
# linkage, which the LuaSocket cores call it by.
#
# The sources are fetched at configure time into the cache of
# cmake/source_cache.cmake, once for every build folder and CI run on the
# machine; the web build's libraries are made from the same folder.
#
# Targets: zub::lua (the archive and its public headers) and
# zub::lua_internals (the interpreter's own headers, lstate.h, lobject.h...,
# for code that reads its structures).
include(${CMAKE_CURRENT_LIST_DIR}/source_cache.cmake)
if(NOT EXISTS ${ZUB_SOURCES_DIR}/lua5.1/source-version)
  message(STATUS "Fetching Debian's lua5.1 source package into ${ZUB_SOURCES_DIR}")
  execute_process(COMMAND ${ZUB_FETCH_SOURCE} ${ZUB_SOURCES_DIR} lua5.1 RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "Could not fetch the lua5.1 source package (see above)")
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZUB_FETCH_SOURCE})

set(lua_src ${ZUB_SOURCES_DIR}/lua5.1/src)
# The library's own files: the core and the standard libraries, without the
# stand-alone interpreter and compiler.
set(lua_sources)
foreach(name lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring
             ltable ltm lundump lvm lzio lauxlib lbaselib ldblib liolib lmathlib loslib ltablib
             lstrlib loadlib linit)
  list(APPEND lua_sources ${lua_src}/${name}.c)
endforeach()
# They are compiled as one unit, as upstream's etc/all.c does (less its
# stand-alone interpreter), so the compiler inlines the interpreter's
# internal functions across its files (the table lookup into the virtual
# machine's field reads, say). The code is the same. Not with all.c's
# luaall_c, which makes the constant tables tentative definitions (C++ has
# none): what it also does is done here, loslib.c's part of luaconf.h asked
# for before the first file includes it, and stdio.h included before
# ldebug.h's getline macro.
set(lua_unit ${CMAKE_BINARY_DIR}/lua/lua_all.c)
set(lua_unit_text "// Made by cmake/lua.cmake: the interpreter's files as one unit.\n#define loslib_c\n#include <stdio.h>\n")
foreach(source ${lua_sources})
  string(APPEND lua_unit_text "#include \"${source}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${lua_unit} CONTENT "${lua_unit_text}")
set_source_files_properties(${lua_unit} PROPERTIES LANGUAGE CXX)

# The public headers in a folder of their own; luaconf.h takes the C module
# path's multiarch triplet from lua5.1-deb-multiarch.h, as in Debian's build.
set(lua_include ${CMAKE_BINARY_DIR}/lua/include)
foreach(header lua.h luaconf.h lualib.h lauxlib.h)
  configure_file(${lua_src}/${header} ${lua_include}/${header} COPYONLY)
endforeach()
configure_file(${ZUB_SOURCES_DIR}/lua5.1/etc/lua.hpp ${lua_include}/lua.hpp COPYONLY)
if(EMSCRIPTEN)
  set(lua_multiarch "wasm32-emscripten")  # the browser has no such directories
elseif(CMAKE_LIBRARY_ARCHITECTURE)
  set(lua_multiarch "${CMAKE_LIBRARY_ARCHITECTURE}")
else()
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-multiarch OUTPUT_VARIABLE lua_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
file(CONFIGURE OUTPUT ${lua_include}/lua5.1-deb-multiarch.h CONTENT
  "#ifndef _LUA_DEB_MULTIARCH_\n#define _LUA_DEB_MULTIARCH_\n#define DEB_HOST_MULTIARCH \"${lua_multiarch}\"\n#endif\n")

add_library(zub_lua STATIC ${lua_unit})
target_include_directories(zub_lua SYSTEM PUBLIC ${lua_include})
target_include_directories(zub_lua PRIVATE ${lua_src})
if(EMSCRIPTEN)
  target_compile_definitions(zub_lua PUBLIC LUA_USE_POSIX)
else()
  # As Debian builds it: POSIX, and C modules through dlopen.
  target_compile_definitions(zub_lua PUBLIC LUA_USE_LINUX)
  target_link_libraries(zub_lua PUBLIC ${CMAKE_DL_LIBS} m)
endif()
# The upstream code is not ours to warn about.
target_compile_options(zub_lua PRIVATE -O2 -fPIE -w)
if(ZUB_SANITIZE OR ZUB_FUZZ)
  # Its table code computes key - 1 for any integer key, which overflows at
  # INT_MIN as it does in Debian's build; AddressSanitizer stays on.
  target_compile_options(zub_lua PRIVATE -fno-sanitize=undefined)
endif()
add_library(zub::lua ALIAS zub_lua)

add_library(zub_lua_internals INTERFACE)
target_include_directories(zub_lua_internals SYSTEM INTERFACE ${lua_src})
target_link_libraries(zub_lua_internals INTERFACE zub_lua)
add_library(zub::lua_internals ALIAS zub_lua_internals)
