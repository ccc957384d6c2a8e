# Use ccache when it is installed. The base directory is the checkout, so a
# fresh clone in another folder (as CI makes) still hits the cache.
find_program(OSTRANE_CCACHE ccache)
if(OSTRANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_ccache_launcher
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,file_stat_matches
      ${OSTRANE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache_launcher} CACHE STRING "")
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache_launcher} CACHE STRING "")
  message(STATUS "Using ccache: ${OSTRANE_CCACHE}")
endif()
