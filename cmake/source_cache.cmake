# Where source packages fetched by scripts/fetch-source.sh are kept:
# ZUB_SOURCES_DIR, a folder of the cache (ZUB_SOURCE_CACHE, by default
# $XDG_CACHE_HOME/zub or ~/.cache/zub) named after the fetch script and so
# after its pins. Build folders and CI runs on one machine share it.
set(ZUB_SOURCE_CACHE "" CACHE PATH "Where fetched source packages are kept (empty: ~/.cache/zub)")
set(ZUB_FETCH_SOURCE ${CMAKE_SOURCE_DIR}/scripts/fetch-source.sh)
# The user's cache folder for zub: $XDG_CACHE_HOME/zub or ~/.cache/zub.
function(zub_user_cache out)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(${out} "$ENV{XDG_CACHE_HOME}/zub" PARENT_SCOPE)
  else()
    set(${out} "$ENV{HOME}/.cache/zub" PARENT_SCOPE)
  endif()
endfunction()
if(ZUB_SOURCE_CACHE)
  set(cache "${ZUB_SOURCE_CACHE}")
else()
  zub_user_cache(cache)
endif()
file(SHA256 ${ZUB_FETCH_SOURCE} fetch_hash)
string(SUBSTRING ${fetch_hash} 0 12 fetch_key)
set(ZUB_SOURCES_DIR "${cache}/sources-${fetch_key}")
