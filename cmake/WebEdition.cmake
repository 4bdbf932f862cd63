# SPDX-License-Identifier: GPL-3.0-or-later
# The web edition as an external project of the native build: emscripten's
# CMake toolchain on this same source tree (cmake/Web.cmake), built into
# KORMALINTA_WEB_DIR by scripts/build-web at every build (its own ninja decides
# what is out of date, so a native-only change builds nothing there). Another
# build may share that folder (the sanitizer build shares the normal one's).
# Without emcmake there is no web edition: KORMALINTA_WEB_SITE stays empty.
find_program(KORMALINTA_EMCMAKE emcmake)
set(KORMALINTA_WEB_DIR ${PROJECT_BINARY_DIR}/web CACHE PATH
    "Where the web edition is built (another build's folder may be shared)")
set(KORMALINTA_WEB_SITE_BUILT "" CACHE PATH
    "A site of the web edition already built, taken as it is (the package test's builds)")
set(KORMALINTA_WEB_SITE "")
if(KORMALINTA_WEB_SITE_BUILT)
  set(KORMALINTA_WEB_SITE ${KORMALINTA_WEB_SITE_BUILT})
elseif(KORMALINTA_EMCMAKE)
  include(ExternalProject)
  set(KORMALINTA_WEB_SITE ${KORMALINTA_WEB_DIR}/site)
  ExternalProject_Add(web_edition
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${KORMALINTA_WEB_DIR}
    CONFIGURE_COMMAND ""
    BUILD_COMMAND ${CMAKE_COMMAND} -E env WEB_JOBS=4 ${PROJECT_SOURCE_DIR}/scripts/build-web ${KORMALINTA_WEB_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${KORMALINTA_WEB_SITE}/magview.js
    LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
endif()
