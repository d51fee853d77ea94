# Run by CPack in the staging directory of a package: the manual page becomes fmwiden.1.gz, as
# gzip -9n makes it (no name, no time stamp, so that a rebuilt package holds the same bytes).
set(page "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_FMWIDEN_MAN_PAGE}")
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "the manual page is not in the package: ${page}")
endif()
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of ${page} failed: ${status}")
endif()
