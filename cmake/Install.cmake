# What `cmake --install` puts where: the program, its manual page, and the README with the demo
# song, the licence and the history of the releases as its documentation, in the usual places
# under the prefix. `cmake --install --strip` (README's command) installs the program without its
# debug information; the build tree keeps it.
#
# On Windows everything stands in one folder, as a user unpacks it (cmake/Packaging.cmake makes
# the zip): fmwiden.exe, README.md, LICENSE, DEMO.KIV and the manual as fmwiden.html beside it,
# made from the manual page at build time with groff where groff can write HTML.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS fmwiden RUNTIME DESTINATION .)
  install(FILES README.md LICENSE examples/DEMO.KIV DESTINATION .)
  find_program(FMWIDEN_GROFF groff)
  set(manual_html ${CMAKE_CURRENT_BINARY_DIR}/fmwiden.html)
  if(FMWIDEN_GROFF)
    execute_process(COMMAND ${FMWIDEN_GROFF} -k -man -Thtml
      INPUT_FILE ${CMAKE_CURRENT_SOURCE_DIR}/doc/fmwiden.1 OUTPUT_QUIET ERROR_QUIET
      RESULT_VARIABLE groff_html)
  endif()
  if(FMWIDEN_GROFF AND groff_html EQUAL 0)
    add_custom_command(OUTPUT ${manual_html}
      COMMAND ${FMWIDEN_GROFF} -k -man -Thtml ${CMAKE_CURRENT_SOURCE_DIR}/doc/fmwiden.1 > ${manual_html}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/fmwiden.1 VERBATIM)
    add_custom_target(manual_html ALL DEPENDS ${manual_html})
    install(FILES ${manual_html} DESTINATION .)
  else()
    message(WARNING "groff cannot write HTML here (Debian package groff): the Windows package "
      "goes without fmwiden.html, the manual that --help names")
  endif()
  return()
endif()

install(TARGETS fmwiden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/fmwiden.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE doc/changelog examples/DEMO.KIV DESTINATION ${CMAKE_INSTALL_DOCDIR})
