# What this POSIX system offers beyond POSIX.1-2008, found by feature probes rather than by the
# system's name, as libarchive's HAVE_* are. Each Linux call has a portable form in posix/; a probe
# that finds the call picks its file in linux/ instead. FMWIDEN_PORTABLE_POSIX makes every such
# probe answer no, so that the road macOS and the BSDs take is built and tested on Linux too.
# What the platform's own files need to know besides (the members that hold a file's times) goes
# into a generated header, platform/system_features.h, which only they see.
include(CheckCXXSymbolExists)
include(CheckStructHasMember)

option(FMWIDEN_PORTABLE_POSIX
  "Build without any of Linux's own calls, as on macOS and the BSDs (every Linux probe says no)"
  OFF)

# A probe of calls (or flags) that Linux has and POSIX does not, all of them declared in header;
# no under FMWIDEN_PORTABLE_POSIX.
function(fmwiden_linux_probe result header)
  set(found ON)
  if(FMWIDEN_PORTABLE_POSIX)
    set(found OFF)
  endif()
  set(CMAKE_REQUIRED_DEFINITIONS -D_GNU_SOURCE)
  set(CMAKE_REQUIRED_QUIET ON)
  foreach(symbol ${ARGN})
    if(found)
      check_cxx_symbol_exists(${symbol} ${header} FMWIDEN_HAS_${symbol})
      if(NOT FMWIDEN_HAS_${symbol})
        set(found OFF)
      endif()
    endif()
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# ppoll: a wait for a descriptor that lets the signals in only while it waits (else pselect).
fmwiden_linux_probe(FMWIDEN_HAVE_PPOLL poll.h ppoll)
# O_PATH: a handle on a directory that needs no permission to read it (else O_SEARCH where the
# system has it, or O_RDONLY).
fmwiden_linux_probe(FMWIDEN_HAVE_O_PATH fcntl.h O_PATH)
# inotify: the system tells of every change to a directory whose names are kept (else its times
# are compared, and a changed directory is read again).
fmwiden_linux_probe(FMWIDEN_HAVE_INOTIFY sys/inotify.h inotify_init1)
# Files without a name, given one through their descriptor (else a hidden temporary name).
fmwiden_linux_probe(FMWIDEN_HAVE_UNNAMED_FILES fcntl.h O_TMPFILE AT_EMPTY_PATH)
# A rename that never replaces, and one that swaps two files (else a link, and no swap).
fmwiden_linux_probe(FMWIDEN_HAVE_RENAMEAT2 stdio.h renameat2 RENAME_NOREPLACE RENAME_EXCHANGE)
# The system's random source as a call (else /dev/urandom).
fmwiden_linux_probe(FMWIDEN_HAVE_GETRANDOM sys/random.h getrandom)
# The cores this process may run on (else the cores the system has online).
fmwiden_linux_probe(FMWIDEN_HAVE_SCHED_GETAFFINITY sched.h sched_getaffinity CPU_COUNT)
# /proc/self/fd, where the paths of open directories are read (else F_GETPATH on macOS, or none).
if(EXISTS /proc/self/fd AND NOT FMWIDEN_PORTABLE_POSIX)
  set(FMWIDEN_HAVE_PROC_FD ON)
else()
  set(FMWIDEN_HAVE_PROC_FD OFF)
endif()

# POSIX's own O_SEARCH (FreeBSD, macOS): a directory opened only to look names up in it.
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_symbol_exists(O_SEARCH fcntl.h FMWIDEN_HAVE_O_SEARCH)
if(FMWIDEN_HAVE_O_SEARCH)
  set(FMWIDEN_O_SEARCH O_SEARCH)
else()
  set(FMWIDEN_O_SEARCH O_RDONLY)
endif()
# macOS's rename that never replaces (RENAME_EXCL) or swaps (RENAME_SWAP).
check_cxx_symbol_exists(renameatx_np stdio.h FMWIDEN_HAS_renameatx_np)
check_cxx_symbol_exists(RENAME_SWAP stdio.h FMWIDEN_HAS_RENAME_SWAP)
if(FMWIDEN_HAS_renameatx_np AND FMWIDEN_HAS_RENAME_SWAP)
  set(FMWIDEN_HAVE_RENAMEATX_NP ON)
else()
  set(FMWIDEN_HAVE_RENAMEATX_NP OFF)
endif()
# macOS's path of an open file.
check_cxx_symbol_exists(F_GETPATH fcntl.h FMWIDEN_HAVE_F_GETPATH)
# A file's times to the nanosecond: st_mtim and st_ctim in POSIX.1-2008 (Linux, the BSDs),
# st_mtimespec and st_ctimespec on macOS.
check_struct_has_member("struct stat" st_mtim sys/stat.h FMWIDEN_HAVE_STAT_MTIM LANGUAGE CXX)
if(FMWIDEN_HAVE_STAT_MTIM)
  set(FMWIDEN_STAT_TIME_SUFFIX tim)
else()
  check_struct_has_member("struct stat" st_mtimespec sys/stat.h FMWIDEN_HAVE_STAT_MTIMESPEC
    LANGUAGE CXX)
  if(NOT FMWIDEN_HAVE_STAT_MTIMESPEC)
    message(FATAL_ERROR "struct stat has neither st_mtim (POSIX.1-2008) nor st_mtimespec: "
      "this system keeps no file times to the nanosecond that FMWIDEN can read")
  endif()
  set(FMWIDEN_STAT_TIME_SUFFIX timespec)
endif()
unset(CMAKE_REQUIRED_QUIET)

set(fmwiden_linux_calls)
foreach(probe PPOLL O_PATH INOTIFY UNNAMED_FILES RENAMEAT2 GETRANDOM PROC_FD SCHED_GETAFFINITY)
  if(FMWIDEN_HAVE_${probe})
    list(APPEND fmwiden_linux_calls ${probe})
  endif()
endforeach()
if(FMWIDEN_PORTABLE_POSIX)
  message(STATUS "The portable POSIX build: none of Linux's own calls")
else()
  list(JOIN fmwiden_linux_calls ", " names)
  message(STATUS "Linux calls found: ${names}")
endif()

# The platform's files of this system: each concern's Linux (or macOS) form where its probe found
# the call, else its POSIX form.
set(FMWIDEN_POSIX_SYSTEM_SOURCES src/platform/posix/rename_by_linking.cc)
foreach(pair "PPOLL;signal_wait" "O_PATH;directory_handle" "INOTIFY;directory_changes"
    "UNNAMED_FILES;unnamed_files" "RENAMEAT2;renames" "GETRANDOM;random_bytes"
    "PROC_FD;open_paths" "SCHED_GETAFFINITY;usable_cores")
  list(GET pair 0 probe)
  list(GET pair 1 concern)
  if(FMWIDEN_HAVE_${probe})
    list(APPEND FMWIDEN_POSIX_SYSTEM_SOURCES src/platform/linux/${concern}.cc)
  elseif((concern STREQUAL "renames" AND FMWIDEN_HAVE_RENAMEATX_NP) OR
      (concern STREQUAL "open_paths" AND FMWIDEN_HAVE_F_GETPATH))
    list(APPEND FMWIDEN_POSIX_SYSTEM_SOURCES src/platform/macos/${concern}.cc)
  else()
    list(APPEND FMWIDEN_POSIX_SYSTEM_SOURCES src/platform/posix/${concern}.cc)
  endif()
endforeach()

# The tests that need Linux itself (/proc, readelf) run only in the Linux build, not on the
# portable road.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT FMWIDEN_PORTABLE_POSIX)
  set(FMWIDEN_LINUX_TESTS ON)
else()
  set(FMWIDEN_LINUX_TESTS OFF)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/system_features.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/rooms/platform-private/platform/system_features.h @ONLY)
