# `cmake --install` into a fresh prefix puts the program, its manual page and its documentation in
# the usual places, and the installed program converts the installed demo song as the built one
# does.
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch> -P install_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with ${status}:\n${log}")
endif()

function(require_same installed original)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
  file(SHA256 "${prefix}/${installed}" got)
  file(SHA256 "${original}" expected)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${installed} differs from ${original}")
  endif()
endfunction()
require_same(share/man/man1/fmwiden.1 "${SOURCE_DIR}/doc/fmwiden.1")
require_same(share/doc/fmwiden/README.md "${SOURCE_DIR}/README.md")
require_same(share/doc/fmwiden/DEMO.KIV "${SOURCE_DIR}/examples/DEMO.KIV")

set(program "${prefix}/bin/fmwiden")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "not installed: bin/fmwiden")
endif()

# The installed program and the built one, each on the installed demo song.
function(convert binary out)
  file(MAKE_DIRECTORY "${out}")
  execute_process(COMMAND "${binary}" "${prefix}/share/doc/fmwiden/DEMO.KIV" /NM "/O${out}"
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0 OR NOT EXISTS "${out}/_EMO.KIV")
    message(FATAL_ERROR "${binary} on the demo song ended with ${status}:\n${log}")
  endif()
endfunction()
convert("${program}" "${WORK_DIR}/installed")
convert("${BUILD_DIR}/fmwiden" "${WORK_DIR}/built")
file(SHA256 "${WORK_DIR}/installed/_EMO.KIV" installed)
file(SHA256 "${WORK_DIR}/built/_EMO.KIV" built)
if(NOT installed STREQUAL built)
  message(FATAL_ERROR "the installed program converts the demo song differently")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
