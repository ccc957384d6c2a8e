# The licence texts of the components this build ships, as HTML pages in
# share/ostrane/licenses beside bin/ (the About page links them). Each comes
# from the Debian package's copyright file or from our own resources.

set(OSTRANE_LICENSES_DIR ${CMAKE_BINARY_DIR}/share/ostrane/licenses)
get_filename_component(_ostrane_licenses_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# page name -> source file (a glob: Debian package names carry a version)
set(_ostrane_licenses
    "Qt_License.html|/usr/share/doc/libqt6core6/copyright"
    "OpenCV_License.html|/usr/share/doc/libopencv-core4*/copyright"
    "zstd_License.html|/usr/share/doc/libzstd1/copyright"
    "liblouis_License.html|/usr/share/doc/liblouis2*/copyright"
    "Clipper_License.html|/usr/share/doc/libpolyclipping2*/copyright"
    "libzip_License.html|/usr/share/doc/libzip4/copyright"
    "libexif_License.html|/usr/share/doc/libexif12/copyright"
    "zint_License.html|/usr/share/doc/libzint2*/copyright"
    "zlib_License.html|/usr/share/doc/zlib1g/copyright"
    "QtKeychain_License.html|/usr/share/doc/libqt6keychain1/copyright"
    "OpenSSL_License.html|/usr/share/doc/libssl3/copyright"
    "libusb_License.html|/usr/share/doc/libusb-1.0-0/copyright"
    "Boost_License.html|/usr/share/doc/libboost1.*-dev/copyright"
    "nlohmann_json_License.html|/usr/share/doc/nlohmann-json3-dev/copyright"
    "DejaVu_License.html|${_ostrane_licenses_root}/resources/res/uifonts/LICENSE-DejaVu.txt")

file(MAKE_DIRECTORY ${OSTRANE_LICENSES_DIR})
foreach(_entry IN LISTS _ostrane_licenses)
  string(REPLACE "|" ";" _pair "${_entry}")
  list(GET _pair 0 _page)
  list(GET _pair 1 _pattern)
  file(GLOB _sources ${_pattern})
  if(NOT _sources)
    message(FATAL_ERROR "The licence text ${_pattern} was not found: install the Debian package "
                        "that brings it (scripts/install-deps.sh).")
  endif()
  list(GET _sources 0 _source)
  file(READ ${_source} _text)
  string(REPLACE "&" "&amp;" _text "${_text}")
  string(REPLACE "<" "&lt;" _text "${_text}")
  string(REPLACE ">" "&gt;" _text "${_text}")
  string(REGEX REPLACE "\\.html$" "" _title "${_page}")
  string(REPLACE "_" " " _title "${_title}")
  file(WRITE ${OSTRANE_LICENSES_DIR}/${_page}.tmp
       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>${_title}</title></head>\n"
       "<body><pre>${_text}</pre></body></html>\n")
  # Rewritten only when changed, so nothing downstream rebuilds.
  file(COPY_FILE ${OSTRANE_LICENSES_DIR}/${_page}.tmp ${OSTRANE_LICENSES_DIR}/${_page}
       ONLY_IF_DIFFERENT)
  file(REMOVE ${OSTRANE_LICENSES_DIR}/${_page}.tmp)
endforeach()
