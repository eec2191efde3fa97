cmake_minimum_required(VERSION 3.25)
# Fails when a source file outside platform/, sim/, bench/ and tests/ includes
# a Qt, SQLite or POSIX terminal header or one of the layer's private headers,
# when a public header of platform/ includes such a header or names a Qt
# type, and when a library of the layer includes a header of a library that
# is not below it: the program's units stand on the platform layer's public
# headers only, and the layer's libraries depend only downward.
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
# The layer's own headers that may name Qt: what the layer's files and the
# tests share. Every other header in platform/ is public.
set(private_headers visual/canvas_impl visual/canvas_rop visual/controls_host visual/controls_internal visual/stdctrls_native
    visual/graphics_qt visual/qt_access visual/translation report/report_impl)
list(JOIN private_headers "|" private_names)
set(private_include "#[ \t]*include[ \t]*[<\"]platform/(${private_names})\\.h[>\"]")
# A Qt class (QWidget), Qt's namespace, its macros and its functions (qRgb).
set(qt_name "(^|[^A-Za-z0-9_])(Q[A-Z][a-z][A-Za-z0-9_]*|Qt::|Q_[A-Z]+|q[A-Z][a-z][A-Za-z0-9_]*[ \t]*\\()")

set(offences)
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "${forbidden}|${private_include}")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH rel ${ROOT} ${f})
    string(STRIP "${line}" line)
    list(APPEND offences "${rel}: ${line}")
  endforeach()
endforeach()

file(GLOB platform_headers ${ROOT}/platform/*/*.h)
set(public_headers)
foreach(f IN LISTS platform_headers)
  file(RELATIVE_PATH name ${ROOT}/platform ${f})
  string(REGEX REPLACE "\\.h$" "" name "${name}")
  if(NOT name IN_LIST private_headers)
    list(APPEND public_headers ${f})
  endif()
endforeach()
foreach(f IN LISTS public_headers)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  file(STRINGS ${f} lines)
  foreach(line IN LISTS lines)
    # What a comment says names nothing.
    string(REGEX REPLACE "//.*" "" code "${line}")
    if(code MATCHES "${forbidden}|${private_include}" OR code MATCHES "${qt_name}")
      string(STRIP "${line}" line)
      list(APPEND offences "${rel}: ${line}")
    endif()
  endforeach()
endforeach()

# The layer's libraries, each with those it may include besides itself.
set(below_runtime "")
set(below_os runtime)
set(below_desktop runtime)
set(below_data runtime)
set(below_visual runtime os desktop)
set(below_dataaware runtime os desktop data visual)
set(below_report runtime os desktop data visual)
file(GLOB layer_entries LIST_DIRECTORIES true RELATIVE ${ROOT}/platform ${ROOT}/platform/*)
foreach(lib IN LISTS layer_entries)
  if(NOT IS_DIRECTORY ${ROOT}/platform/${lib})
    continue()
  endif()
  if(NOT DEFINED below_${lib})
    list(APPEND offences "platform/${lib}: a library of the layer without its place in the check's order")
    continue()
  endif()
  set(may ${lib} ${below_${lib}})
  file(GLOB_RECURSE sources ${ROOT}/platform/${lib}/*.h ${ROOT}/platform/${lib}/*.cpp)
  foreach(f IN LISTS sources)
    file(STRINGS ${f} lines REGEX "#[ \t]*include[ \t]*[<\"]platform/")
    foreach(line IN LISTS lines)
      if(line MATCHES "platform/([A-Za-z0-9_]+)/" AND NOT CMAKE_MATCH_1 IN_LIST may)
        file(RELATIVE_PATH rel ${ROOT} ${f})
        string(STRIP "${line}" line)
        list(APPEND offences "${rel}: ${line} (${lib} stands on ${below_${lib}} only)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Qt, SQLite or the POSIX terminal outside platform/, sim/, bench/ and tests/, "
                      "in a public header of platform/, or an include up the layer's libraries:\n  ${text}")
endif()
list(LENGTH files n)
list(LENGTH public_headers h)
message(STATUS "include boundaries kept in ${n} files and ${h} public headers of the layer")
