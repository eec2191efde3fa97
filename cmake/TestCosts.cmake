# What the longest batches cost, in seconds of one run, so that
# ctest starts them first. Without it a fresh clone has no times of a run
# before and ctest starts the tests in the order the folders list them; a
# sweep of minutes started late keeps one core busy while the other waits.
# A batch not named here costs nothing and runs after these, in list order.
# The figures only order the run: one out of date makes it longer, never
# fails it. A name is a batch ("Suite#2") or a suite, for all its batches.
# Measured at ctest -j 3 beside other builds: in list order the second
# folder-sweep batch, the longest, ran its last four and a half minutes
# alone, and the run took 25 min 18 s.
set(VR_TEST_COSTS
  "Steps/FolderSweep#2=1198"
  "DatabaseListSweep=416"
  "Steps/FolderSweep#1=321"
  "LogKeep=250"
  "KilledBackupRestore=190"
  "ProgramEnd=117"
  "Commits=105"
  "VoteDash#2=70"
  "SeatViews=40"
  "SeatsInEveryWindow=29"
  "VoteDash#1=28"
  "EngineThread=27"
  "ToolWindows#1=26"
  "ConfigureDisplay=25"
  "Display#1=22"
)

function(vr_test_cost name out)
  string(REGEX REPLACE "#[0-9]+$" "" suite "${name}")
  set(found "")
  foreach(pair IN LISTS VR_TEST_COSTS)
    string(REGEX MATCH "^([^=]+)=(.+)$" ignored "${pair}")
    if(CMAKE_MATCH_1 STREQUAL name)
      set(found ${CMAKE_MATCH_2})
      break()
    elseif(CMAKE_MATCH_1 STREQUAL suite AND found STREQUAL "")
      set(found ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
