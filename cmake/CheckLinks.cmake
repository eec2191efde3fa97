cmake_minimum_required(VERSION 3.25)
# Fails when a program loads one of the named shared libraries: the engine and
# the programs that test it stand on the layer's runtime and system services
# only, without the window, print, database or workbook libraries.
#   cmake -DPROGRAM=<file> "-DFORBIDDEN=Qt6Widgets;Qt6PrintSupport;sqlite3" -P CheckLinks.cmake
if(NOT PROGRAM OR NOT FORBIDDEN)
  message(FATAL_ERROR "PROGRAM and FORBIDDEN must be given")
endif()
execute_process(COMMAND ldd ${PROGRAM} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed: ${err}")
endif()
set(found)
foreach(lib IN LISTS FORBIDDEN)
  if(out MATCHES "lib${lib}[.-][^ \t\n]*")
    list(APPEND found "${CMAKE_MATCH_0}")
  endif()
endforeach()
if(found)
  list(JOIN found ", " text)
  message(FATAL_ERROR "${PROGRAM} loads ${text}")
endif()
message(STATUS "${PROGRAM} loads none of ${FORBIDDEN}")
