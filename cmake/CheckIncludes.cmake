cmake_minimum_required(VERSION 3.25)
# Fails when a source file outside platform/, sim/, bench/ and tests/ includes
# a Qt, SQLite or POSIX terminal header or one of the layer's private headers,
# when a public header of platform/ includes such a header or names a Qt
# type, and when a file of any library or program (the layer's, the
# program's, the simulators') includes a header of a library it does not
# link: the program's units stand on the platform layer's public headers
# only, and every arrow runs as the build links.
#   cmake -DROOT=<source tree> -DARROWS=<build>/arrows.cmake -P CheckIncludes.cmake
if(NOT ROOT OR NOT ARROWS)
  message(FATAL_ERROR "ROOT and ARROWS must be given")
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
set(private_headers visual/canvas_impl visual/canvas_rop visual/controls_host visual/controls_internal visual/modaldialog visual/native/[A-Za-z0-9_]+
    visual/graphics_qt visual/qt_access visual/qtstring visual/abovemodal visual/stdctrls_internal visual/translation
    report/report_impl data/dbengine)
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

# The arrows: a file of a library (or program) includes headers of its own
# library and of those it links, directly or through others, only. The table
# is what the build links (cmake/Arrows.cmake writes it at configure time).
include(${ARROWS})
foreach(unit IN LISTS VR_UNITS)
  foreach(f IN LISTS VR_UNIT_${unit}_FILES)
    set(owner_${f} ${unit})
  endforeach()
  if(VR_UNIT_${unit}_WHOLE_FOLDER)
    set(folder_owner_${VR_UNIT_${unit}_FOLDER} ${unit})
  endif()
endforeach()
# The library (or program) a file belongs to: the one that lists it, else
# its folder's library without a file list; empty for none.
function(unit_of rel out)
  get_filename_component(folder ${rel} DIRECTORY)
  if(DEFINED owner_${rel})
    set(${out} ${owner_${rel}} PARENT_SCOPE)
  elseif(DEFINED folder_owner_${folder})
    set(${out} ${folder_owner_${folder}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Every source of the layer and the program's folders (the simulators'
# included), each in its library.
set(arrow_files)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${ROOT}/${entry} AND NOT entry MATCHES "^(tests|bench|cmake|scripts|docs|build.*|\\..*)$")
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${entry}/*.h ${ROOT}/${entry}/*.hpp ${ROOT}/${entry}/*.cpp
         ${ROOT}/${entry}/*.cc ${ROOT}/${entry}/*.c)
    list(APPEND arrow_files ${found})
  endif()
endforeach()
foreach(rel IN LISTS arrow_files)
  unit_of(${rel} unit)
  if(NOT unit)
    list(APPEND offences "${rel}: a file of no library or program (give its folder a library)")
    continue()
  endif()
  set(may ${unit} ${VR_UNIT_${unit}_BELOW})
  file(STRINGS ${ROOT}/${rel} lines REGEX "#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]" _ "${line}")
    set(header ${CMAKE_MATCH_1})
    if(NOT EXISTS ${ROOT}/${header} OR IS_DIRECTORY ${ROOT}/${header})
      continue()  # a system or third-party header
    endif()
    unit_of(${header} hunit)
    if(hunit AND NOT hunit IN_LIST may)  # a header of no library is reported as such
      string(STRIP "${line}" line)
      list(JOIN VR_UNIT_${unit}_LINKS ", " links)
      list(APPEND offences "${rel}: ${line} (${unit} links ${links} only, and ${header} is ${hunit}'s)")
    endif()
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Qt, SQLite or the POSIX terminal outside platform/, sim/, bench/ and tests/, "
                      "in a public header of platform/, or an include against the arrows:\n  ${text}")
endif()
list(LENGTH files n)
list(LENGTH public_headers h)
list(LENGTH arrow_files a)
message(STATUS "include boundaries kept in ${n} files and ${h} public headers of the layer; arrows kept in ${a} files")
