# What `cmake --install` puts where: the program, its manual page, and the README with the demo
# song as its documentation, in the usual places under the prefix.
include(GNUInstallDirs)

install(TARGETS fmwiden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/fmwiden.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md examples/DEMO.KIV DESTINATION ${CMAKE_INSTALL_DOCDIR})
