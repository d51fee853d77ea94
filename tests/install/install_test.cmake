# `cmake --install --strip` (README's command) into a fresh prefix puts the program, without debug
# information, its manual page and its documentation in the usual places, and the installed
# program converts the installed demo song as the built one does. The built one keeps its debug
# information when its build type has it.
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch> \
#     -DREADELF=<readelf> -DLINUX_TESTS=<ON|OFF> -DBUILD_TYPE=<build type> \
#     -DMAN_PAGE=<the page the build made> -DDEMO_SONG=<where the prefix puts the demo song> \
#     -DLICENCE_FILE=<and the licence> -P install_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --strip --prefix "${prefix}"
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install --strip ended with ${status}:\n${log}")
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
require_same(share/man/man1/fmwiden.1 "${MAN_PAGE}")
# The page the build made names the demo song and the licence where the configured prefix puts
# them.
file(READ "${MAN_PAGE}" page)
string(FIND "${page}" "${DEMO_SONG}" demo_named)
if(demo_named EQUAL -1 OR page MATCHES "@FMWIDEN_")
  message(FATAL_ERROR "${MAN_PAGE} does not name the demo song as ${DEMO_SONG}")
endif()
string(FIND "${page}" ".IR ${LICENCE_FILE} ." licence_named)
if(licence_named EQUAL -1 OR NOT LICENCE_FILE MATCHES "/share/doc/fmwiden/LICENSE$")
  message(FATAL_ERROR "${MAN_PAGE} does not name the licence as ${LICENCE_FILE}")
endif()
require_same(share/doc/fmwiden/README.md "${SOURCE_DIR}/README.md")
require_same(share/doc/fmwiden/DEMO.KIV "${SOURCE_DIR}/examples/DEMO.KIV")
require_same(share/doc/fmwiden/LICENSE "${SOURCE_DIR}/LICENSE")
require_same(share/doc/fmwiden/changelog "${SOURCE_DIR}/doc/changelog")

set(program "${prefix}/bin/fmwiden")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "not installed: bin/fmwiden")
endif()

# The section headers of a binary: the debug information lives in .debug_* sections.
function(debug_sections binary result)
  execute_process(COMMAND "${READELF}" -S -W "${binary}"
    RESULT_VARIABLE status OUTPUT_VARIABLE sections ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} -S ${binary} ended with ${status}:\n${log}")
  endif()
  string(REGEX MATCHALL "\\.debug_[a-z_]+" found "${sections}")
  set(${result} "${found}" PARENT_SCOPE)
endfunction()
# readelf reads the ELF binaries of Linux; the portable build (LINUX_TESTS off) stands for macOS
# and the BSDs, whose binaries it does not read.
if(LINUX_TESTS)
  debug_sections("${program}" installed_debug)
  if(installed_debug)
    message(FATAL_ERROR "the installed program has debug sections: ${installed_debug}")
  endif()
  if(BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
    debug_sections("${BUILD_DIR}/fmwiden" built_debug)
    if(NOT built_debug)
      message(FATAL_ERROR "the built program (${BUILD_TYPE}) has lost its debug sections")
    endif()
  endif()
else()
  message(STATUS "skipped: the debug sections (readelf), which only the Linux build checks")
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
