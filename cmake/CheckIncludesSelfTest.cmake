cmake_minimum_required(VERSION 3.25)
# Shows that CheckIncludes.cmake catches a planted include: a copy of the
# program's units in a temporary folder passes, the same copy with a Qt
# include planted in engine/ fails and names the file.
#   cmake -DROOT=<source tree> -DWORK=<scratch folder> -P CheckIncludesSelfTest.cmake
set(copy ${WORK}/include-check)
file(REMOVE_RECURSE ${copy})
file(MAKE_DIRECTORY ${copy})
foreach(dir engine database console cameras controls utilities platform)
  if(EXISTS ${ROOT}/${dir})
    file(COPY ${ROOT}/${dir} DESTINATION ${copy})
  endif()
endforeach()

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${copy} -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake
                  RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(${result} ${r} PARENT_SCOPE)
  set(${output} "${o}${e}" PARENT_SCOPE)
endfunction()

run_check(r out)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the clean copy was refused:\n${out}")
endif()

# Inside platform/ the same include is allowed.
file(WRITE ${copy}/platform/planted_ok.cpp "#include <QString>\n")
run_check(r out)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "an include inside platform/ was refused:\n${out}")
endif()

foreach(header "<QString>" "<QtCore/qobject.h>" "<sqlite3.h>" "<termios.h>")
  file(WRITE ${copy}/engine/planted.cpp "#include \"platform/system.h\"\n  #  include ${header}\n")
  run_check(r out)
  if(r EQUAL 0)
    message(FATAL_ERROR "the planted ${header} in engine/ went through")
  endif()
  if(NOT out MATCHES "engine/planted.cpp")
    message(FATAL_ERROR "the report does not name the file:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${copy})
message(STATUS "the include check refuses planted includes")
