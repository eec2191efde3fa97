cmake_minimum_required(VERSION 3.25)
# Shows that CheckIncludes.cmake catches a planted include: a copy of the
# program's units in a temporary folder passes, the same copy with a Qt
# include planted in engine/ fails and names the file, and so do a Qt type
# or include planted in a public header of platform/, and an include against
# the arrows, in the layer or among the program's libraries.
#   cmake -DROOT=<source tree> -DARROWS=<build>/arrows.cmake -DWORK=<scratch folder> -P CheckIncludesSelfTest.cmake
set(copy ${WORK}/include-check)
file(REMOVE_RECURSE ${copy})
file(MAKE_DIRECTORY ${copy})
foreach(dir engine database console cameras controls utilities platform sim resources)
  if(EXISTS ${ROOT}/${dir})
    file(COPY ${ROOT}/${dir} DESTINATION ${copy})
  endif()
endforeach()

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${copy} -DARROWS=${ARROWS} -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake
                  RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(${result} ${r} PARENT_SCOPE)
  set(${output} "${o}${e}" PARENT_SCOPE)
endfunction()

# The copy as it stands passes; what names what was planted.
function(expect_passed what)
  run_check(r out)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${what} was refused:\n${out}")
  endif()
endfunction()
# The copy as it stands fails, and the report names the file.
function(expect_refused what file)
  run_check(r out)
  if(r EQUAL 0)
    message(FATAL_ERROR "the planted ${what} in ${file} went through")
  endif()
  if(NOT out MATCHES "${file}")
    message(FATAL_ERROR "the report does not name ${file}:\n${out}")
  endif()
endfunction()

expect_passed("the clean copy")

# Inside platform/ the same include is allowed.
file(WRITE ${copy}/platform/visual/planted_ok.cpp "#include <QString>\n")
expect_passed("an include inside platform/")

foreach(header "<QString>" "<QtCore/qobject.h>" "<sqlite3.h>" "<termios.h>" "\"platform/visual/qt_access.h\"")
  file(WRITE ${copy}/engine/planted.cpp "#include \"platform/runtime/system.h\"\n  #  include ${header}\n")
  expect_refused("${header}" "engine/planted.cpp")
endforeach()
file(REMOVE ${copy}/engine/planted.cpp)

# A public header of the layer: Qt named in a comment passes, in code it fails.
file(READ ${copy}/platform/visual/controls.h original)
file(APPEND ${copy}/platform/visual/controls.h "// the window is a QWidget; the layer keeps it\n")
expect_passed("a comment naming a Qt class")
foreach(planted "class QWidget;\nQWidget* PlantedWidget();" "inline int PlantedKey() { return Qt::Key_A; }"
        "#include <QImage>" "#include \"platform/visual/controls_host.h\"")
  file(WRITE ${copy}/platform/visual/controls.h "${original}${planted}\n")
  expect_refused("${planted}" "platform/visual/controls.h")
endforeach()
# The layer's private headers may name Qt.
file(WRITE ${copy}/platform/visual/controls.h "${original}")
file(APPEND ${copy}/platform/visual/qt_access.h "QWidget* PlantedWidget();\n")
expect_passed("Qt in a private header of the layer")

# The layer's libraries: down is allowed, up and sideways are refused.
file(WRITE ${copy}/platform/dataaware/planted.cpp "#include \"platform/data/db.h\"\n#include \"platform/visual/controls.h\"\n")
expect_passed("an include of a library below")
file(REMOVE ${copy}/platform/dataaware/planted.cpp)
foreach(planted "runtime/classes.h|platform/visual/graphics.h" "data/db.h|platform/report/report.h"
        "visual/forms.h|platform/data/db.h" "os/registry.h|platform/desktop/shell.h")
  string(REPLACE "|" ";" parts "${planted}")
  list(GET parts 0 into)
  list(GET parts 1 header)
  file(READ ${copy}/platform/${into} original)
  file(APPEND ${copy}/platform/${into} "#include \"${header}\"\n")
  expect_refused("${header}" "platform/${into}")
  file(WRITE ${copy}/platform/${into} "${original}")
endforeach()
# The program's libraries: the engine includes no window, report or table
# header; the data modules no window header, neither the layer's nor those
# beside them in database/; the edit controls nothing of the styled ones; the
# simulators no window.
file(WRITE ${copy}/engine/planted.cpp "#include \"engine/confcont.h\"\n#include \"platform/os/serial.h\"\n")
expect_passed("an engine file including the engine and the layer below it")
foreach(planted "engine/planted.cpp|platform/visual/forms.h" "engine/planted.cpp|platform/report/report.h"
        "engine/planted.cpp|console/main.h" "engine/planted.cpp|database/QRVote.h"
        "engine/planted.cpp|database/DataModule1.h" "database/DataModule2.cpp|database/EditAgenda.h" "database/DataModule1.cpp|platform/visual/controls.h"
        "controls/ec/planted.cpp|controls/sc/ScButton.h" "sim/planted.cpp|platform/visual/controls.h")
  string(REPLACE "|" ";" parts "${planted}")
  list(GET parts 0 into)
  list(GET parts 1 header)
  set(original "")
  if(EXISTS ${copy}/${into})
    file(READ ${copy}/${into} original)
  endif()
  file(WRITE ${copy}/${into} "${original}#include \"${header}\"\n")
  expect_refused("${header}" "${into}")
  if(original STREQUAL "")
    file(REMOVE ${copy}/${into})
  else()
    file(WRITE ${copy}/${into} "${original}")
  endif()
endforeach()
file(REMOVE ${copy}/engine/planted.cpp)

# A new folder of the layer must be given its place.
file(MAKE_DIRECTORY ${copy}/platform/planted)
file(WRITE ${copy}/platform/planted/x.h "#pragma once\n")
expect_refused("an unplaced library" "platform/planted")
file(REMOVE_RECURSE ${copy})
message(STATUS "the include check refuses planted includes")
