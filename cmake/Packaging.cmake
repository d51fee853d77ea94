# The Debian package, made in the build directory with `cpack -G DEB`: what cmake/Install.cmake
# installs, under /usr, with the dependencies taken from the binary's shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fmwiden)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "FMWIDEN developers")
set(FMWIDEN_MAINTAINER "FMWIDEN maintainers <maintainers@fmwiden.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${FMWIDEN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of PC-9801 OPN song files for the OPNA chip")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description, under the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "FMWIDEN converts compiled song files (KIV) of a PC-9801 sound driver written
for the OPN chip, with three FM and three SSG channels, into songs for the
OPNA chip. It fills the three added FM channels with re-coded copies of chosen
source channels, each with its own delay, detune and volume, so that the
converted song plays its parts doubled, detuned and echoed. An SSG part can
also be copied onto an added FM channel, its voices mapped to FM voices.
.
Settings come from the command line, from response files, or from a
full-screen editor on the terminal.")

# Debian keeps manual pages compressed; `cmake --install` leaves them as they are.
set(CPACK_FMWIDEN_MAN_PAGE ${CMAKE_INSTALL_MANDIR}/man1/fmwiden.1)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressManPage.cmake)

include(CPack)
