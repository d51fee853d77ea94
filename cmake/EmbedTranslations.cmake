# Writes OUTPUT, a C++ file that holds the text of every .po file of PO_DIR (the translations of
# the program's messages) for the program's catalogues (src/text/catalogue.h). Run by the build
# whenever a .po file changes: cmake -DPO_DIR=... -DOUTPUT=... -P EmbedTranslations.cmake
file(GLOB po_files ${PO_DIR}/*.po)
list(SORT po_files)
set(texts "")
set(table "")
foreach(po ${po_files})
  get_filename_component(language ${po} NAME_WE)
  if(NOT language MATCHES "^[a-z][a-z][a-z]?(_[A-Z][A-Z])?$")
    message(FATAL_ERROR "${po}: a translation is named after its language, such as en.po")
  endif()
  file(READ ${po} bytes HEX)
  # Every byte as an escape of its own: the file needs no quoting, whatever it holds.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${bytes}")
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escaped "${escaped}")
  string(APPEND texts "constexpr char kPo_${language}[] =\n    \"${escaped}\";\n")
  string(APPEND table "    {\"${language}\", {kPo_${language}, sizeof kPo_${language} - 1}},\n")
endforeach()
if(table STREQUAL "")
  set(array "std::span<const EmbeddedPo> files;")
else()
  set(array "constexpr EmbeddedPo kFiles[] = {\n${table}};\nconst std::span<const EmbeddedPo> files(kFiles);")
endif()
set(source "// Made by cmake/EmbedTranslations.cmake from po/*.po; edit those instead.
#include \"text/catalogue.h\"

namespace fmwiden {
namespace {

${texts}
}  // namespace

std::span<const EmbeddedPo> EmbeddedPoFiles() {
  static ${array}
  return files;
}

}  // namespace fmwiden
")
# Written only when it changes, so that an unchanged translation rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL source)
  file(WRITE ${OUTPUT} "${source}")
endif()
