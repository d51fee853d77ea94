# Run by CPack in the staging directory of the Debian package (DebianPackage.cmake), where Debian wants the documentation
# otherwise than `cmake --install` lays it out: the manual page and the history compressed as
# gzip -9n makes them (no name, no time stamp, so that a rebuilt package holds the same bytes), the
# history as changelog.gz, and the licence as the machine-readable copyright file in place of
# LICENSE.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${root}/${CPACK_FMWIDEN_DOCDIR}")

function(compress file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not in the package: ${file}")
  endif()
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${file} failed: ${status}")
  endif()
endfunction()
# The manual page names the demo song and the licence where the package puts them, under its own
# prefix: the licence as Debian's copyright file.
set(FMWIDEN_DEMO_SONG "${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_FMWIDEN_DOCDIR}/DEMO.KIV")
set(FMWIDEN_LICENCE_FILE "${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_FMWIDEN_DOCDIR}/copyright")
if(NOT EXISTS "${root}/${CPACK_FMWIDEN_MAN_PAGE}")
  message(FATAL_ERROR "not in the package: ${root}/${CPACK_FMWIDEN_MAN_PAGE}")
endif()
set(FMWIDEN_MANUAL_FOR_WINDOWS 0)
configure_file("${CPACK_FMWIDEN_MAN_TEMPLATE}" "${root}/${CPACK_FMWIDEN_MAN_PAGE}" @ONLY)
compress("${root}/${CPACK_FMWIDEN_MAN_PAGE}")
compress("${docdir}/changelog")

# The copyright file: the holder from LICENSE's copyright line, the permission notice after it as
# the text of the licence (Debian's name for the MIT licence is Expat), each line indented by one
# space and an empty line written as " .".
file(READ "${docdir}/LICENSE" licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n" "\n " text " ${text}")
file(WRITE "${docdir}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: FMWIDEN\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  "${text}\n")
file(REMOVE "${docdir}/LICENSE")
