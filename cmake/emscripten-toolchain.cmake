# Cross build for the browser with the system's emscripten (Debian's
# package). Debian's emcc finds its JavaScript modules only through
# NODE_PATH, and the programs it makes must run on a Node.js that does not use
# its own fetch() for their .wasm file; both are set for every compile, link
# and run of a built program, so the build works from any shell.
set(ZUB_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}")
if(NOT ZUB_EMSCRIPTEN_ROOT)
  set(ZUB_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
find_program(ZUB_NODE NAMES node nodejs REQUIRED)

set(ZUB_NODE_PATH /usr/share/nodejs)
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  set(ZUB_NODE_PATH "$ENV{NODE_PATH}:${ZUB_NODE_PATH}")
endif()
set(ENV{NODE_PATH} "${ZUB_NODE_PATH}")
set(ENV{NODE_OPTIONS} "--no-experimental-fetch")
set(ZUB_NODE_ENV env "NODE_PATH=${ZUB_NODE_PATH}" "NODE_OPTIONS=--no-experimental-fetch")
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${ZUB_NODE_ENV})
  set(CMAKE_${lang}_LINKER_LAUNCHER ${ZUB_NODE_ENV})
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZUB_NODE_ENV} ${ZUB_NODE})

include(${ZUB_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
