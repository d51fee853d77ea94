# What `cmake --install` puts where: the program, its manual page, and the README with the demo
# song, the licence and the history of the releases as its documentation, in the usual places
# under the prefix. `cmake --install --strip` (README's command) installs the program without its
# debug information; the build tree keeps it.
include(GNUInstallDirs)

install(TARGETS fmwiden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/fmwiden.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE doc/changelog examples/DEMO.KIV DESTINATION ${CMAKE_INSTALL_DOCDIR})
