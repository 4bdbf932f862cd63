# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DOUT=file.cpp "-DFILES=NAME=PATH|NAME=PATH..." -P embed_web_assets.cmake
# Writes the table of web_assets.h for the web edition's files. Their bytes go
# in by the assembler's .incbin, which every compiler takes at once whatever
# their size (a literal or an initializer of a megabyte strains the compilers'
# limits). Without FILES the table is empty: a build without the web edition.
string(REPLACE "|" ";" FILES "${FILES}")
set(incbins "")
set(externs "")
set(bodies "")
set(rows "")
set(index 0)
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${entry}" ${from} -1 path)
  if(NOT EXISTS "${path}" OR path MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "embed_web_assets: no file ${path}, or a name the assembler cannot take")
  endif()
  set(symbol "kormalinta_web_file${index}")
  string(APPEND incbins "    \".globl ${symbol}, ${symbol}_end\\n\"\n"
                        "    \".hidden ${symbol}, ${symbol}_end\\n\"\n"
                        "    \"${symbol}:\\n\"\n"
                        "    \".incbin \\\"${path}\\\"\\n\"\n"
                        "    \"${symbol}_end:\\n\"\n")
  string(APPEND externs "extern \"C\" const char ${symbol}[];\nextern \"C\" const char ${symbol}_end[];\n")
  string(APPEND bodies "const std::string_view file${index}[] = {{${symbol}, static_cast<std::size_t>(${symbol}_end - ${symbol})}};\n")
  string(APPEND rows "    {\"${name}\", file${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(table "const std::span<const WebAsset> kWebEdition;\n")
else()
  set(table "namespace {\n${bodies}const WebAsset assets[] = {\n${rows}};\n}  // namespace\n\nconst std::span<const WebAsset> kWebEdition(assets);\n")
  set(table "${externs}\n// NOLINTNEXTLINE\n__asm__(\n    \".pushsection .rodata\\n\"\n${incbins}    \".popsection\\n\");\n\n${table}")
endif()
file(WRITE ${OUT}.new "// Generated at build time from the web edition's site folder and host/web/page/.\n#include <cstddef>\n\n#include \"tools/magtool/jobs/web_assets.h\"\n\nnamespace magtool {\n\n${table}\n}  // namespace magtool\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
