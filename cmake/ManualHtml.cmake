# The manual page as HTML, for the Windows package. groff's HTML device has no glyphs for the
# Japanese texts of the page: preconv turns every character beyond ASCII into \[uXXXX], and each
# of those goes to the HTML as its character reference, past troff's fonts.
#   cmake -DGROFF=<groff> -DPRECONV=<preconv> -DPAGE=<page> -DHTML=<output> -P ManualHtml.cmake
execute_process(COMMAND "${PRECONV}" -e UTF-8 "${PAGE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "preconv ${PAGE} ended with ${status}:\n${errors}")
endif()
string(REGEX REPLACE "\\\\\\[u([0-9A-F]+)\\]" "\\\\X'html:&#x\\1;'" page "${page}")
set(source "${HTML}.man")
file(WRITE "${source}" "${page}")
execute_process(COMMAND "${GROFF}" -man -Thtml "${source}"
  RESULT_VARIABLE status OUTPUT_FILE "${HTML}" ERROR_VARIABLE errors)
file(REMOVE "${source}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff -man -Thtml ${PAGE} ended with ${status}:\n${errors}")
endif()
