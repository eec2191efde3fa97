cmake_minimum_required(VERSION 3.25)
# Fails when a source file outside platform/, sim/, bench/ and tests/ includes
# a Qt, SQLite or POSIX terminal header: the program's units stand on the
# platform layer's headers only.
#   cmake -DROOT=<source tree> -P CheckIncludes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not given")
endif()

set(allowed platform sim bench tests cmake scripts build)
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
set(files)
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY ${ROOT}/${entry} OR entry IN_LIST allowed OR entry MATCHES "^\\.|^build")
    continue()
  endif()
  file(GLOB_RECURSE found ${ROOT}/${entry}/*.h ${ROOT}/${entry}/*.hpp ${ROOT}/${entry}/*.cpp
       ${ROOT}/${entry}/*.cc ${ROOT}/${entry}/*.c)
  list(APPEND files ${found})
endforeach()

# Qt's class headers (<QString>), module paths (<QtCore/...>) and lower-case
# headers (<qglobal.h>); SQLite; the POSIX terminal and pseudo-terminal headers.
set(forbidden "#[ \t]*include[ \t]*[<\"](Q[A-Z][A-Za-z]*|Qt[A-Za-z]*/[^>\"]*|q[a-z0-9_]+\\.h|sqlite3[a-z]*\\.h|termios\\.h|sys/termios\\.h|pty\\.h|sys/ioctl\\.h)[>\"]")
set(offences)
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "${forbidden}")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH rel ${ROOT} ${f})
    string(STRIP "${line}" line)
    list(APPEND offences "${rel}: ${line}")
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Headers of Qt, SQLite or the POSIX terminal outside platform/, sim/, bench/ and tests/:\n  ${text}")
endif()
list(LENGTH files n)
message(STATUS "include boundaries kept in ${n} files")
