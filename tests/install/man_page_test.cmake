# The manual page: groff has nothing to warn about, every option the program knows (the options'
# table and the long options) has its entry under OPTIONS, and every exit code its entry
# under EXIT STATUS. All three lists are read from the sources, so that a new option or exit code
# fails here until the page has it. The page has the sections a reader looks for, NAME names the
# files it converts (apropos kiv), SYNOPSIS gives --help and --version lines of their own, and no
# line is wider than a terminal of 80 columns.
#   cmake -DGROFF=groff -DSOURCE_DIR=<source tree> -DPAGE=<the page the build made> \
#     -DGENERATED_DIR=<generated headers> -DOPTION_NAMES=<the option_names tool> \
#     -P man_page_test.cmake
set(page "${PAGE}")

# The page is UTF-8 (the original messages stand in it): -k reads it as man does.
execute_process(COMMAND "${GROFF}" -k -man -ww -Tutf8 -z "${page}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT output STREQUAL "" OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -k -man -ww -Tutf8 -z ${page} ended with ${status}:\n${output}${warnings}")
endif()

# The page as a reader sees it on a terminal of 80 columns, without overstriking: every entry's
# tag starts a line.
execute_process(COMMAND "${GROFF}" -k -man -Tutf8 -rLL=80n -P-cbou "${page}"
  RESULT_VARIABLE status OUTPUT_VARIABLE shown ERROR_VARIABLE warnings)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff -man -Tutf8 ${page} ended with ${status}:\n${warnings}")
endif()

# The columns a line takes: one per character, two for the double-width ones (CJK, kana and the
# full-width forms, whose UTF-8 begins with E3 to E9, or EF BC / EF BD below A1). Counted byte by
# byte only where the bytes alone exceed the limit.
function(columns line result)
  string(LENGTH "${line}" bytes)
  if(bytes LESS_EQUAL 80)
    set(${result} ${bytes} PARENT_SCOPE)
    return()
  endif()
  string(HEX "${line}" hex)
  string(REGEX MATCHALL ".." octets "${hex}")
  set(count 0)
  set(previous "")
  set(before "")
  foreach(octet IN LISTS octets)
    if(NOT octet MATCHES "^[89ab]")
      math(EXPR count "${count} + 1")
    endif()
    if(octet MATCHES "^e[3-9]$")
      math(EXPR count "${count} + 1")
    elseif(previous STREQUAL "ef" AND octet STREQUAL "bc")
      math(EXPR count "${count} + 1")
    elseif(before STREQUAL "ef" AND previous STREQUAL "bd" AND octet MATCHES "^([89][0-9a-f]|a0)$")
      math(EXPR count "${count} + 1")
    endif()
    set(before "${previous}")
    set(previous "${octet}")
  endforeach()
  set(${result} ${count} PARENT_SCOPE)
endfunction()
# The lines as a list: ";" and the brackets, which a list would take apart, stand in for others
# of the same width.
string(REPLACE ";" "," escaped "${shown}")
string(REPLACE "[" "<" escaped "${escaped}")
string(REPLACE "]" ">" escaped "${escaped}")
string(REPLACE "\n" ";" shown_lines "${escaped}")
foreach(line IN LISTS shown_lines)
  columns("${line}" width)
  if(width GREATER 80)
    message(SEND_ERROR "a line of ${width} columns at a width of 80:\n${line}")
  endif()
endforeach()

# The lines of one section: from its heading to the next line that starts in the first column.
function(section heading result)
  string(FIND "${shown}" "\n${heading}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "the page has no section ${heading}")
  endif()
  string(LENGTH "\n${heading}\n" skip)
  math(EXPR start "${start} + ${skip}")
  string(SUBSTRING "${shown}" ${start} -1 rest)
  string(REGEX MATCH "^(( [^\n]*)?\n)*" body "${rest}")
  set(${result} "${body}" PARENT_SCOPE)
endfunction()

# An entry of a section: a line whose first word starts with `tag`.
function(require_entry body section_name tag what)
  string(REGEX REPLACE "([^A-Za-z0-9])" "[\\1]" pattern "${tag}")
  if(NOT body MATCHES "\n +${pattern}")
    message(SEND_ERROR "${section_name} has no entry for ${what} ${tag}")
  endif()
endfunction()

foreach(heading NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES
    DIAGNOSTICS "INPUT AND OUTPUT" "SEE ALSO" "REPORTING BUGS" AUTHORS COPYRIGHT)
  section("${heading}" body)
  if(body STREQUAL "")
    message(SEND_ERROR "the section ${heading} is empty")
  endif()
endforeach()
section("NAME" name)
if(NOT name MATCHES "KIV")
  message(SEND_ERROR "NAME does not name KIV files, so apropos kiv does not find the page:\n${name}")
endif()
section("SYNOPSIS" synopsis)
foreach(option --help --version)
  if(NOT synopsis MATCHES "\n +fmwiden ${option}\n")
    message(SEND_ERROR "SYNOPSIS has no line of its own for fmwiden ${option}:\n${synopsis}")
  endif()
endforeach()

execute_process(COMMAND "${OPTION_NAMES}" RESULT_VARIABLE status OUTPUT_VARIABLE names)
string(REGEX MATCHALL "[^\n]+" names "${names}")
list(LENGTH names count)
if(NOT status EQUAL 0 OR count LESS 10)
  message(FATAL_ERROR "${OPTION_NAMES} ended with ${status} and named ${count} options: ${names}")
endif()
section("OPTIONS" options)
foreach(name IN LISTS names)
  require_entry("\n${options}" OPTIONS "${name}" "option")
endforeach()

file(READ "${SOURCE_DIR}/src/driver/long_options.cc" long_options)
string(REGEX MATCHALL "\"--[a-z-]+\"" long_names "${long_options}")
if(NOT long_names)
  message(FATAL_ERROR "found no long option in long_options.cc")
endif()
foreach(quoted IN LISTS long_names)
  string(REPLACE "\"" "" name "${quoted}")
  require_entry("\n${options}" OPTIONS "${name}" "option")
endforeach()

# Every kExit... constant of the sources and the header the build makes from the project's
# version; a constant defined by another one takes that one's number.
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cc"
  "${GENERATED_DIR}/*.h")
set(all_sources "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(APPEND all_sources "${text}\n")
endforeach()
string(REGEX MATCHALL "kExit[A-Za-z0-9]+ *= *[A-Za-z0-9]+" definitions "${all_sources}")
set(codes)
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE ".*= *" "" code "${definition}")
  if(NOT code MATCHES "^[0-9]+$")
    if(NOT all_sources MATCHES "[^A-Za-z0-9]${code} *= *([0-9]+)")
      message(FATAL_ERROR "no number found for ${code} in ${definition}")
    endif()
    set(code ${CMAKE_MATCH_1})
  endif()
  list(APPEND codes ${code})
endforeach()
list(REMOVE_DUPLICATES codes)
list(LENGTH codes count)
if(count LESS 10)
  message(FATAL_ERROR "found only ${count} exit codes in the sources: ${codes}")
endif()
section("EXIT STATUS" exit_status)
foreach(code IN LISTS codes)
  require_entry("\n${exit_status}" "EXIT STATUS" "${code} " "exit code")
endforeach()
