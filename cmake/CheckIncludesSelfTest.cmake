cmake_minimum_required(VERSION 3.25)
# Shows that CheckIncludes.cmake catches a planted include: a copy of the
# program's units in a temporary folder passes, the same copy with a Qt
# include planted in engine/ fails and names the file, and so does a Qt type
# or include planted in a public header of platform/.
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

foreach(header "<QString>" "<QtCore/qobject.h>" "<sqlite3.h>" "<termios.h>" "\"platform/qt_access.h\"")
  file(WRITE ${copy}/engine/planted.cpp "#include \"platform/system.h\"\n  #  include ${header}\n")
  run_check(r out)
  if(r EQUAL 0)
    message(FATAL_ERROR "the planted ${header} in engine/ went through")
  endif()
  if(NOT out MATCHES "engine/planted.cpp")
    message(FATAL_ERROR "the report does not name the file:\n${out}")
  endif()
endforeach()
file(REMOVE ${copy}/engine/planted.cpp)

# A public header of the layer: Qt named in a comment passes, in code it fails.
file(READ ${copy}/platform/controls.h original)
file(APPEND ${copy}/platform/controls.h "// the window is a QWidget; the layer keeps it\n")
run_check(r out)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "a comment naming a Qt class was refused:\n${out}")
endif()
foreach(planted "class QWidget;\nQWidget* PlantedWidget();" "inline int PlantedKey() { return Qt::Key_A; }"
        "#include <QImage>" "#include \"platform/controls_host.h\"")
  file(WRITE ${copy}/platform/controls.h "${original}${planted}\n")
  run_check(r out)
  if(r EQUAL 0)
    message(FATAL_ERROR "the planted ${planted} in platform/controls.h went through")
  endif()
  if(NOT out MATCHES "platform/controls.h")
    message(FATAL_ERROR "the report does not name the header:\n${out}")
  endif()
endforeach()
# The layer's private headers may name Qt.
file(WRITE ${copy}/platform/controls.h "${original}")
file(APPEND ${copy}/platform/qt_access.h "QWidget* PlantedWidget();\n")
run_check(r out)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "Qt in a private header of the layer was refused:\n${out}")
endif()
file(REMOVE_RECURSE ${copy})
message(STATUS "the include check refuses planted includes")
