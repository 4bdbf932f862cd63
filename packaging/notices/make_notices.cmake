# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the notices page every site of the web edition carries (the web
# build's and each `magtool export html`): the project's licence, the
# licence of each font in the pages (the built-in font inside magview.js,
# the magazine's font inside issue-data.js), and the Nuked OPL3 notice with
# the LGPL's text and where its source is. Each licence text is read here
# from the one file that holds it.
#   cmake -DSOURCE_DIR=... -DOUT=notices.html -P make_notices.cmake
cmake_minimum_required(VERSION 3.20)
function(html_text variable path)
  file(READ ${path} text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
html_text(GPL_TEXT ${SOURCE_DIR}/LICENSE)
html_text(VGA_FONT_TEXT ${SOURCE_DIR}/platform/builtin_font_8x16.LICENSE)
html_text(MAGAZINE_FONT_TEXT ${SOURCE_DIR}/examples/issue1/LICENSE-font.txt)
# Nuked's notice when the web build compiles it in (a build file names
# nukedopl); the LGPL's text from Debian's base-files, the page carries a copy.
file(GLOB build_files ${SOURCE_DIR}/scripts/* ${SOURCE_DIR}/cmake/* ${SOURCE_DIR}/CMakeLists.txt
     ${SOURCE_DIR}/*/CMakeLists.txt ${SOURCE_DIR}/*/*/CMakeLists.txt)
set(NUKED_NOTICE "")
foreach(build_file IN LISTS build_files)
  file(STRINGS ${build_file} nuked REGEX "nukedopl")
  if(nuked)
    html_text(LGPL_TEXT /usr/share/common-licenses/LGPL-2.1)
    file(READ ${SOURCE_DIR}/packaging/notices/nuked.html.in NUKED_NOTICE)
    string(CONFIGURE "${NUKED_NOTICE}" NUKED_NOTICE @ONLY)
    break()
  endif()
endforeach()
configure_file(${SOURCE_DIR}/packaging/notices/notices.html.in ${OUT}.new @ONLY)
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
