# The Debian package, made in the build directory with `cpack -G DEB`: what cmake/Install.cmake
# installs, under /usr, stripped, with the dependencies taken from the binary's shared libraries.
# It is a native package (version 1.03, no Debian revision): the project makes it from its own
# tree, and doc/changelog is its changelog.
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME fmwiden)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "FMWIDEN developers")
set(FMWIDEN_MAINTAINER "FMWIDEN maintainers <maintainers@fmwiden.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${FMWIDEN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of PC-9801 OPN song files for the OPNA chip")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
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

# Debian keeps manual pages and changelogs compressed and the licence in a copyright file of its
# own format; `cmake --install` leaves them as they are. DebianPackage.cmake sets, for the package
# alone, the prefix /usr and DebianDocumentation.cmake, which lays out these files in its staging
# directory.
set(CPACK_FMWIDEN_MAN_PAGE ${CMAKE_INSTALL_MANDIR}/man1/fmwiden.1)
set(CPACK_FMWIDEN_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_FMWIDEN_MAN_TEMPLATE ${CMAKE_CURRENT_SOURCE_DIR}/doc/fmwiden.1.in)
set(CPACK_FMWIDEN_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)

# The source archive, made with `cpack --config build/CPackSourceConfig.cmake`: fmwiden-1.03.tar.gz,
# the source tree without version control, build trees (any build* folder, and the build tree in
# use wherever it is), what the fuzzers found, the converted examples and editor backups.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME fmwiden-${PROJECT_VERSION})
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" fmwiden_source_pattern
  "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" fmwiden_binary_pattern
  "${PROJECT_BINARY_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
  "^${fmwiden_binary_pattern}(/|$)"
  "^${fmwiden_source_pattern}/build[^/]*(/|$)"
  "^${fmwiden_source_pattern}/examples/out(/|$)"
  "^${fmwiden_source_pattern}/web/node_modules(/|$)"
  "^${fmwiden_source_pattern}/fmwiden-[^/]*\\.tar\\.gz$" "/_CPack_Packages(/|$)"
  "/\\.git(/|$)"
  "/(crash|leak|timeout|oom|slow-unit)-[^/]*$"
  "~$" "/#[^/]*#$" "/\\.#[^/]*$" "\\.sw[a-p]$" "\\.(orig|rej|bak)$"
  "/\\.(vscode|idea)(/|$)" "/\\.cache(/|$)")

# On Windows, `cpack -G ZIP` makes fmwiden-1.03-win64.zip: one folder of that name with what
# cmake/Install.cmake puts there, the program stripped.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME fmwiden-${PROJECT_VERSION}-win64)
endif()

include(CPack)
