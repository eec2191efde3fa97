# A test program's tests run under ctest in batches: the tests of one suite
# share a process, a few at a time. Each sanitized process costs most of a
# second of CPU to start and to check for leaks at its end, which over some
# two thousand tests is a large share of the whole run on a small machine.
#
# A test named OnScreen runs alone, as before: the run under a virtual
# display picks those by name, one at a time, and without a display they
# skip, which ctest shows as such.
#
# At ctest time (the program may be rebuilt after configuring) the program
# lists its tests; the list is made again only when the program or the
# batch settings are newer.

set(VR_TEST_BATCH_SIZE 8 CACHE STRING "Most tests of one suite run in one process under ctest")

function(vr_test_batches target labels)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
if(NOT EXISTS \"\${program}\")
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS \"\${list_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${list_file}\" OR
   \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${list_file}\")
  set(VR_BATCH_PROGRAM \"\${program}\")
  set(VR_BATCH_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(VR_BATCH_LABELS [==[${labels}]==])
  set(VR_BATCH_SIZE ${VR_TEST_BATCH_SIZE})
  set(VR_BATCH_OUT \"\${list_file}\")
  include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestBatchesList.cmake]==])
endif()
include(\"\${list_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
