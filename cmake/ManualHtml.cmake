# The manual page as HTML, for the Windows package. groff's HTML device has no glyphs for the
# Japanese texts of the page: preconv turns every character beyond ASCII into \[uXXXX], and each
# of those stands in troff as a placeholder of its own width, which becomes the character's
# reference in the HTML afterwards. With the width of the characters, a Japanese tag is as wide as
# it looks and gets a line of its own rather than a cell a character wide. The page says it is
# UTF-8, which its references are.
#   cmake -DGROFF=<groff> -DPRECONV=<preconv> -DPAGE=<page> -DHTML=<output> -P ManualHtml.cmake
execute_process(COMMAND "${PRECONV}" -e UTF-8 "${PAGE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "preconv ${PAGE} ended with ${status}:\n${errors}")
endif()
string(REGEX REPLACE "\\\\\\[u([0-9A-F]+)\\]" "@@u\\1@@" page "${page}")
set(source "${HTML}.man")
file(WRITE "${source}" "${page}")
execute_process(COMMAND "${GROFF}" -man -Thtml "${source}"
  RESULT_VARIABLE status OUTPUT_VARIABLE html ERROR_VARIABLE errors)
file(REMOVE "${source}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff -man -Thtml ${PAGE} ended with ${status}:\n${errors}")
endif()
string(REGEX REPLACE "@@u([0-9A-F]+)@@" "&#x\\1;" html "${html}")
string(REPLACE "charset=US-ASCII" "charset=UTF-8" html "${html}")
file(WRITE "${HTML}" "${html}")
