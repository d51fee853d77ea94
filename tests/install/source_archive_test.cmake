# The source archive holds what a build needs and nothing of a build tree or of version control:
# unpacked into a fresh folder, it configures and builds a program that runs. Without ARCHIVE the
# archive is made first, as CONTRIBUTING.md says, from the build tree's CPackSourceConfig.cmake.
#   cmake -DBUILD_DIR=<build tree> -DCPACK=<cpack> -DVERSION=<version> -DWORK_DIR=<scratch> \
#     [-DARCHIVE=<fmwiden-VERSION.tar.gz>] [-DGENERATOR=<generator>] [-DCXX=<compiler>] \
#     -P source_archive_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
set(name "fmwiden-${VERSION}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} ended with ${status}:\n${log}")
  endif()
endfunction()

if(NOT ARCHIVE)
  run("cpack" "${CPACK}" --config "${BUILD_DIR}/CPackSourceConfig.cmake" -B "${WORK_DIR}/package")
  set(ARCHIVE "${WORK_DIR}/package/${name}.tar.gz")
endif()
if(NOT EXISTS "${ARCHIVE}")
  message(FATAL_ERROR "no source archive ${ARCHIVE}")
endif()
run("unpacking ${ARCHIVE}" "${CMAKE_COMMAND}" -E chdir "${WORK_DIR}/unpacked"
  "${CMAKE_COMMAND}" -E tar xzf "${ARCHIVE}")

file(GLOB top RELATIVE "${WORK_DIR}/unpacked" "${WORK_DIR}/unpacked/*")
if(NOT top STREQUAL name)
  message(FATAL_ERROR "the archive should hold one folder ${name}, not: ${top}")
endif()
set(source "${WORK_DIR}/unpacked/${name}")
foreach(needed CMakeLists.txt LICENSE README.md doc/fmwiden.1.in doc/changelog examples/DEMO.KIV)
  if(NOT EXISTS "${source}/${needed}")
    message(SEND_ERROR "the archive lacks ${needed}")
  endif()
endforeach()
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
foreach(entry IN LISTS entries)
  if(entry MATCHES "(^|/)(\\.git|CMakeCache\\.txt|CMakeFiles|_CPack_Packages)(/|$)"
      OR entry MATCHES "^build" OR entry MATCHES "(~|\\.swp|\\.deb|\\.tar\\.gz)$")
    message(SEND_ERROR "the archive holds ${entry}")
  endif()
endforeach()

# The program alone, as the quick start builds it, with the compiler and generator of this build.
set(configure "${CMAKE_COMMAND}" -S "${source}" -B "${WORK_DIR}/build" -DFMWIDEN_BUILD_TESTS=OFF)
if(GENERATOR)
  list(APPEND configure -G "${GENERATOR}")
endif()
if(CXX)
  list(APPEND configure "-DCMAKE_CXX_COMPILER=${CXX}")
endif()
run("configuring the unpacked source" ${configure})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
run("building the unpacked source" "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --target fmwiden
  -j ${cores})
execute_process(COMMAND "${WORK_DIR}/build/fmwiden" --version
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^fmwiden ${VERSION}\n")
  message(FATAL_ERROR "the program built from the archive: --version ended with ${status}:\n"
    "${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
