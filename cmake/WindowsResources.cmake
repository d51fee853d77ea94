# fmwiden.exe's resources on Windows: the version information that Explorer's Properties show
# (product, version, copyright) and the application manifest (UTF-8 as the ANSI code page, long
# paths), compiled with windres from src/platform/windows/fmwiden.rc.in.
enable_language(RC)
math(EXPR fmwiden_minor "${PROJECT_VERSION_MINOR}")
set(FMWIDEN_FILE_VERSION "${PROJECT_VERSION_MAJOR},${fmwiden_minor},0,0")
set(FMWIDEN_FILE_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${fmwiden_minor}.0.0")
# The holder as LICENSE names it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE FMWIDEN_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT FMWIDEN_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no copyright line for the version resource")
endif()
set(FMWIDEN_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/fmwiden.manifest)
configure_file(src/platform/windows/fmwiden.manifest ${FMWIDEN_MANIFEST} @ONLY)
configure_file(src/platform/windows/fmwiden.rc.in ${CMAKE_CURRENT_BINARY_DIR}/fmwiden.rc @ONLY)
target_sources(fmwiden PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/fmwiden.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/fmwiden.rc PROPERTIES
  OBJECT_DEPENDS ${FMWIDEN_MANIFEST})
