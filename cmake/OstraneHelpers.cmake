# Helpers shared by the folders of src/, tests/ and bench/.

set(OSTRANE_TEST_SHARDS 3 CACHE STRING "GoogleTest shards per test executable")

set(OSTRANE_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray>
    <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QVariant>
    <QtCore/QDebug> <QtCore/QFile> <QtCore/QDir> <QtCore/QJsonObject>
    <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonValue>
    <QtCore/QMutex> <QtCore/QThread> <QtCore/QTimer>
    <QtGui/QTransform> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPainterPath>
    <QtWidgets/QWidget>
    <vector> <string> <memory> <functional> <algorithm> <cmath> <cstdint>)

# Adds the sources of the calling folder (not its subfolders) to the one
# library of src/. A folder's CMakeLists.txt calls this and nothing more,
# unless it builds a deliverable of its own.
function(ostrane_add_folder_sources)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB _files CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _files ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  if(_files)
    target_sources(ostrane PRIVATE ${_files})
  endif()
endfunction()

# One test executable for a folder of tests/, named after its path
# (tests/machine/protocol -> test_machine_protocol).
function(ostrane_add_test_folder)
  file(RELATIVE_PATH _rel ${OSTRANE_TESTS_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _name "test_${_rel}")
  file(GLOB _files CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _files)
    return()
  endif()
  add_executable(${_name} ${_files})
  target_link_libraries(${_name} PRIVATE ostrane_test_support)
  # Unity batches put fixtures from one file's anonymous namespace next to
  # another file's tests; harmless, and not worth a warning per batch.
  target_compile_options(${_name} PRIVATE -Wno-subobject-linkage)
  # __FILE__ is relative when ccache rewrites paths, so tests find their
  # data files through this instead.
  target_compile_definitions(${_name} PRIVATE
      OSTRANE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(OSTRANE_PCH)
    target_precompile_headers(${_name} REUSE_FROM ostrane_test_support)
  endif()
  # A test process costs a Qt start-up, so each executable runs as a few
  # GoogleTest shards rather than one process per test.
  set(_env
      QT_QPA_PLATFORM=offscreen
      XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime
      OSTRANE_BUILD_DIR=${CMAKE_BINARY_DIR}
      GTEST_TOTAL_SHARDS=${OSTRANE_TEST_SHARDS})
  math(EXPR _last "${OSTRANE_TEST_SHARDS} - 1")
  foreach(_shard RANGE ${_last})
    add_test(NAME ${_name}/${_shard} COMMAND ${_name} --gtest_color=no)
    set_tests_properties(${_name}/${_shard} PROPERTIES
        ENVIRONMENT "${_env};GTEST_SHARD_INDEX=${_shard}"
        TIMEOUT 600
        LABELS ${_name})
  endforeach()
endfunction()

# A Google Benchmark program in bench/.
function(ostrane_add_benchmark name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ostrane benchmark::benchmark)
endfunction()
