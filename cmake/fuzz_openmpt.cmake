# The fuzz build's music decoder: libopenmpt built from Debian's source
# package (pinned in scripts/fetch-source.sh) with the fuzz build's coverage
# and sanitizers, by scripts/fuzz/build-openmpt.sh at configure time, into a
# folder of the source cache named after that script, the fetch script and
# the compiler; build folders and CI runs on one machine build it once. The
# fuzz targets then see the decoder's branches and its memory accesses.
# Sets the pkg-config path so that libopenmpt is found there.
include(${CMAKE_CURRENT_LIST_DIR}/source_cache.cmake)
set(ZUB_BUILD_OPENMPT ${CMAKE_SOURCE_DIR}/scripts/fuzz/build-openmpt.sh)
file(SHA256 ${ZUB_BUILD_OPENMPT} build_hash)
string(SHA256 openmpt_key "${build_hash} ${fetch_hash} ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
string(SUBSTRING ${openmpt_key} 0 12 openmpt_key)
get_filename_component(source_cache ${ZUB_SOURCES_DIR} DIRECTORY)
set(ZUB_FUZZ_OPENMPT_DIR ${source_cache}/fuzz-openmpt-${openmpt_key})
if(NOT EXISTS ${ZUB_FUZZ_OPENMPT_DIR}/lib/pkgconfig/libopenmpt.pc)
  message(STATUS "Building the instrumented libopenmpt into ${ZUB_FUZZ_OPENMPT_DIR}")
  execute_process(COMMAND ${ZUB_BUILD_OPENMPT} ${ZUB_FUZZ_OPENMPT_DIR} ${ZUB_SOURCES_DIR} RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "Could not build the instrumented libopenmpt (see above)")
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZUB_BUILD_OPENMPT} ${ZUB_FETCH_SOURCE})
set(ENV{PKG_CONFIG_PATH} "${ZUB_FUZZ_OPENMPT_DIR}/lib/pkgconfig")
