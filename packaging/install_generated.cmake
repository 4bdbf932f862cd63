# SPDX-License-Identifier: GPL-3.0-or-later
# Run at install time (cmake --install, and CPack's staging): the files that
# name where the sample issue is, made for the prefix installed to, so the
# manual's examples and the desktop entry open the installed sample issue.
# Expects PROJECT_VERSION, SOURCE_DIR and WORK_DIR.
set(KORMALINTA_DATADIR "${CMAKE_INSTALL_PREFIX}/share/kormalinta")
set(work "${WORK_DIR}/install-${CMAKE_INSTALL_PREFIX}")
string(REPLACE "/" "_" work "${work}")
set(work "${WORK_DIR}/${work}")
file(MAKE_DIRECTORY "${work}")

foreach(page magview twister magtool)
  configure_file("${SOURCE_DIR}/man/${page}.1.in" "${work}/${page}.1" @ONLY)
  # Debian keeps manual pages compressed, without a time stamp in the gzip.
  execute_process(COMMAND gzip -9nf "${work}/${page}.1" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${page}.1 failed")
  endif()
  file(INSTALL "${work}/${page}.1.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man1")
endforeach()

configure_file("${SOURCE_DIR}/packaging/magview.desktop.in" "${work}/magview.desktop" @ONLY)
file(INSTALL "${work}/magview.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
