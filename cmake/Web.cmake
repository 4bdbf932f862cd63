# SPDX-License-Identifier: GPL-3.0-or-later
# The web edition (emcmake cmake; scripts/build-web, or the native build's
# web/ folder, cmake/WebEdition.cmake): the program's layers as natively, the
# web host, the programs in magview.js (magview and twister, WebAssembly
# inside, for file:// pages) and the site folder site/ with the pages and the
# sample issue.
set(KORMALINTA_TESTS OFF)
enable_language(C)  # the Nuked OPL3 emulator (music/)
set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_C_FLAGS_RELEASE "-O2")
add_compile_options(-flto -fexceptions)
add_link_options(-flto -fexceptions)
set(KORMALINTA_SITE_DIR ${PROJECT_BINARY_DIR}/site)

foreach(folder IN LISTS KORMALINTA_PROGRAM_FOLDERS)
  add_subdirectory(${folder})
endforeach()

# The site: the programs (apps/), the pages of host/web/page/ and the sample
# issue packed for file:// (issue-data.js).
set(site ${KORMALINTA_SITE_DIR})
set(page ${PROJECT_SOURCE_DIR}/host/web/page)
file(GLOB page_files CONFIGURE_DEPENDS ${page}/*.html ${page}/*.js ${page}/*.css)
set(site_files "")
foreach(file IN LISTS page_files)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${site}/${name}
                     DEPENDS ${file} VERBATIM)
  list(APPEND site_files ${site}/${name})
endforeach()
find_program(KORMALINTA_NODE NAMES node nodejs REQUIRED)
set(issue ${PROJECT_SOURCE_DIR}/examples/issue1)
file(GLOB_RECURSE issue_files CONFIGURE_DEPENDS ${issue}/*)
add_custom_command(OUTPUT ${site}/issue-data.js
                   COMMAND ${KORMALINTA_NODE} ${page}/pack-issue.mjs ${issue} ${site}/issue-data.js
                   DEPENDS ${page}/pack-issue.mjs ${issue_files}
                   COMMENT "Packing the sample issue for the site" VERBATIM)
# The licences the site carries (packaging/notices/).
file(GLOB notice_inputs ${PROJECT_SOURCE_DIR}/packaging/notices/*)
add_custom_command(OUTPUT ${site}/notices.html
                   COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${site}/notices.html
                           -P ${PROJECT_SOURCE_DIR}/packaging/notices/make_notices.cmake
                   DEPENDS ${notice_inputs} ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_FILE}
                   VERBATIM)
add_custom_target(site ALL DEPENDS ${site_files} ${site}/issue-data.js ${site}/notices.html)
