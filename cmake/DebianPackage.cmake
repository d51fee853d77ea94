# Read by cpack once per generator: what only the Debian package wants. The source archive keeps
# the tree as it is, at its top.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_FMWIDEN_CMAKE_DIR}/DebianDocumentation.cmake")
endif()
