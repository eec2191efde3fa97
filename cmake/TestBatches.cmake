# A test program's tests run under ctest in batches: the tests of one suite
# share a process, a few at a time, and small suites share one. Each
# sanitized process costs most of a second of CPU to start and to check for
# leaks at its end, which over some two thousand tests is a large share of
# the whole run on a small machine.
#
# A test named OnScreen runs alone, as before: the run under a virtual
# display picks those by name, one at a time, and without a display they
# skip, which ctest shows as such.
#
# Every test of a batch is heard: a batch runs under vr_batchrun
# (tests/support/batchrun.cpp), which fails it, naming the test, when a test
# ends the process before it reports (an exit with status 0 included), and
# runs the tests after a crash again in a new process.
#
# At ctest time (the program may be rebuilt after configuring) the program
# lists its tests; the list is made again only when the program or the
# batch settings are newer.

set(VR_TEST_BATCH_SIZE 16 CACHE STRING "Most tests that run in one process under ctest")

function(vr_test_batches target labels)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
set(lister [==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestBatchesList.cmake]==])
set(costs [==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestCosts.cmake]==])
set(runner [==[$<TARGET_FILE:vr_batchrun>]==])
if(NOT EXISTS \"\${program}\" OR NOT EXISTS \"\${runner}\")
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS \"\${list_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${list_file}\" OR
   \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${list_file}\" OR \"\${lister}\" IS_NEWER_THAN \"\${list_file}\" OR
   \"\${costs}\" IS_NEWER_THAN \"\${list_file}\")
  set(VR_BATCH_PROGRAM \"\${program}\")
  set(VR_BATCH_RUNNER \"\${runner}\")
  set(VR_BATCH_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(VR_BATCH_LABELS [==[${labels}]==])
  set(VR_BATCH_SIZE ${VR_TEST_BATCH_SIZE})
  set(VR_BATCH_OUT \"\${list_file}\")
  include(\"\${lister}\")
endif()
include(\"\${list_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  # Built with any test program, so that ctest finds it.
  add_dependencies(${target} vr_batchrun)
endfunction()
