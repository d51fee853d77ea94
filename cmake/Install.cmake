# What `cmake --install` puts where: the program, its manual page, and the README with the demo
# song, the licence and the history of the releases as its documentation, in the usual places
# under the prefix. `cmake --install --strip` (README's command) installs the program without its
# debug information; the build tree keeps it.
#
# On Windows everything stands in one folder, as a user unpacks it (cmake/Packaging.cmake makes
# the zip): fmwiden.exe, README-Windows.txt (doc/, for Windows users), LICENSE.txt, DEMO.KIV and
# the manual as fmwiden.html beside it, the manual made from the manual page at build time with
# groff where groff can write HTML, with the sections for Windows.
#
# The manual page is made at configure time from doc/fmwiden.1.in: it names the demo song and the
# licence where this prefix installs them (CMAKE_INSTALL_PREFIX; the Debian package, whose prefix
# is /usr, makes its own in DebianDocumentation.cmake), or beside the program on Windows.
include(GNUInstallDirs)

# On Windows the page tells Windows's rules (its sections under the register "windows").
if(WIN32)
  set(FMWIDEN_DEMO_SONG DEMO.KIV)
  set(FMWIDEN_LICENCE_FILE LICENSE.txt)
  set(FMWIDEN_MANUAL_FOR_WINDOWS 1)
else()
  set(FMWIDEN_DEMO_SONG ${CMAKE_INSTALL_FULL_DOCDIR}/DEMO.KIV)
  set(FMWIDEN_LICENCE_FILE ${CMAKE_INSTALL_FULL_DOCDIR}/LICENSE)
  set(FMWIDEN_MANUAL_FOR_WINDOWS 0)
endif()
set(FMWIDEN_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/fmwiden.1)
configure_file(doc/fmwiden.1.in ${FMWIDEN_MAN_PAGE} @ONLY)

if(WIN32)
  install(TARGETS fmwiden RUNTIME DESTINATION .)
  # Text files as Notepad and Windows users expect them: CR LF line ends, the extension .txt.
  set(windows_readme ${CMAKE_CURRENT_BINARY_DIR}/README-Windows.txt)
  set(windows_licence ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
  configure_file(doc/README-Windows.txt ${windows_readme} @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${windows_licence} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${windows_readme} ${windows_licence} examples/DEMO.KIV DESTINATION .)
  find_program(FMWIDEN_GROFF groff)
  find_program(FMWIDEN_PRECONV preconv)
  set(manual_html ${CMAKE_CURRENT_BINARY_DIR}/fmwiden.html)
  if(FMWIDEN_GROFF AND FMWIDEN_PRECONV)
    execute_process(COMMAND ${FMWIDEN_GROFF} -man -Thtml
      INPUT_FILE ${FMWIDEN_MAN_PAGE} OUTPUT_QUIET ERROR_QUIET
      RESULT_VARIABLE groff_html)
  endif()
  if(FMWIDEN_GROFF AND FMWIDEN_PRECONV AND groff_html EQUAL 0)
    add_custom_command(OUTPUT ${manual_html}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${FMWIDEN_GROFF} -DPRECONV=${FMWIDEN_PRECONV}
        -DPAGE=${FMWIDEN_MAN_PAGE} -DHTML=${manual_html}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManualHtml.cmake
      DEPENDS ${FMWIDEN_MAN_PAGE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManualHtml.cmake VERBATIM)
    add_custom_target(manual_html ALL DEPENDS ${manual_html})
    install(FILES ${manual_html} DESTINATION .)
  else()
    message(WARNING "groff cannot write HTML here (Debian package groff): the Windows package "
      "goes without fmwiden.html, the manual that --help names")
  endif()
  return()
endif()

install(TARGETS fmwiden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${FMWIDEN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE doc/changelog examples/DEMO.KIV DESTINATION ${CMAKE_INSTALL_DOCDIR})
