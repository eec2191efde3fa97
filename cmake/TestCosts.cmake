# What the longest batches cost, in seconds of a run on two cores, so that
# ctest starts them first. Without it a fresh clone has no times of a run
# before and ctest starts the tests in the order the folders list them; a
# sweep of minutes started late keeps one core busy while the other waits.
# A batch not named here costs nothing and runs after these, in list order.
# The figures only order the run: one out of date makes it longer, never
# fails it. A name is a batch ("Suite#2") or a suite, for all its batches.
set(VR_TEST_COSTS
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
