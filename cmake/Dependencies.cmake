# Every dependency is checked here, naming the Debian package that brings it.
# scripts/install-deps.sh installs them all.
find_package(PkgConfig REQUIRED)

function(ostrane_missing what package)
  message(FATAL_ERROR "${what} was not found: install the Debian package '${package}' "
                      "(or run scripts/install-deps.sh).")
endfunction()

set(OSTRANE_QT_COMPONENTS
    Core Gui Widgets Network Concurrent Xml DBus Svg SerialPort HttpServer WebSockets
    PrintSupport Test Multimedia ShaderTools Quick Quick3D QuickWidgets Qml LinguistTools)
set(_qt_packages
    Core:qt6-base-dev Gui:qt6-base-dev Widgets:qt6-base-dev Network:qt6-base-dev
    Concurrent:qt6-base-dev Xml:qt6-base-dev DBus:qt6-base-dev PrintSupport:qt6-base-dev Test:qt6-base-dev
    Svg:qt6-svg-dev SerialPort:qt6-serialport-dev HttpServer:qt6-httpserver-dev
    WebSockets:qt6-websockets-dev Multimedia:qt6-multimedia-dev
    ShaderTools:qt6-shadertools-dev Quick:qt6-declarative-dev Qml:qt6-declarative-dev
    QuickWidgets:qt6-declarative-dev Quick3D:qt6-quick3d-dev LinguistTools:qt6-l10n-tools)
foreach(_c IN LISTS OSTRANE_QT_COMPONENTS)
  find_package(Qt6 QUIET COMPONENTS ${_c})
  if(NOT Qt6${_c}_FOUND)
    foreach(_p IN LISTS _qt_packages)
      string(REPLACE ":" ";" _pair "${_p}")
      list(GET _pair 0 _name)
      list(GET _pair 1 _pkg)
      if(_name STREQUAL _c)
        ostrane_missing("Qt6 ${_c}" ${_pkg})
      endif()
    endforeach()
    ostrane_missing("Qt6 ${_c}" qt6-base-dev)
  endif()
endforeach()
message(STATUS "Qt ${Qt6Core_VERSION}")

function(ostrane_pkg target module package)
  pkg_check_modules(${target} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${target}_FOUND)
    ostrane_missing("${module}" ${package})
  endif()
endfunction()

ostrane_pkg(OPENCV opencv4 libopencv-dev)
ostrane_pkg(SQLITE3 sqlite3 libsqlite3-dev)
ostrane_pkg(ZLIB zlib zlib1g-dev)
ostrane_pkg(ZSTD libzstd libzstd-dev)
ostrane_pkg(LIBUSB libusb-1.0 libusb-1.0-0-dev)
ostrane_pkg(POLYCLIPPING polyclipping libpolyclipping-dev)
ostrane_pkg(LIBZIP libzip libzip-dev)
ostrane_pkg(LIBEXIF libexif libexif-dev)
ostrane_pkg(LIBLOUIS liblouis liblouis-dev)
ostrane_pkg(QRCODEGEN qrcodegencpp libqrcodegencpp-dev)
ostrane_pkg(FMT fmt libfmt-dev)
ostrane_pkg(LIBCRYPTO libcrypto libssl-dev)

# Libraries without a pkg-config file.
function(ostrane_plain_lib target header library package)
  find_path(${target}_INCLUDE_DIR ${header})
  find_library(${target}_LIBRARY ${library})
  if(NOT ${target}_INCLUDE_DIR OR NOT ${target}_LIBRARY)
    ostrane_missing("${library} (${header})" ${package})
  endif()
  add_library(Ostrane::${target} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Ostrane::${target} PROPERTIES
      IMPORTED_LOCATION "${${target}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${${target}_INCLUDE_DIR}")
endfunction()
ostrane_plain_lib(ZINT zint.h zint libzint-dev)
ostrane_plain_lib(POTRACE potracelib.h potrace libpotrace-dev)

find_package(Boost 1.74 QUIET)
if(NOT Boost_FOUND)
  ostrane_missing("Boost" libboost-dev)
endif()
find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND)
  ostrane_missing("nlohmann-json" nlohmann-json3-dev)
endif()
find_package(Qt6Keychain QUIET)
if(NOT Qt6Keychain_FOUND)
  ostrane_missing("QtKeychain" qtkeychain-qt6-dev)
endif()

if(OSTRANE_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    ostrane_missing("GoogleTest" "libgtest-dev libgmock-dev")
  endif()
  include(GoogleTest)
endif()
if(OSTRANE_BUILD_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    ostrane_missing("Google Benchmark" libbenchmark-dev)
  endif()
endif()
