# Included by a test program's batch file at ctest time (see TestBatches.cmake):
# lists the program's tests and writes VR_BATCH_OUT, the ctest tests that run
# them under the batch runner. In: VR_BATCH_PROGRAM, VR_BATCH_RUNNER,
# VR_BATCH_DIR, VR_BATCH_LABELS, VR_BATCH_SIZE.

execute_process(COMMAND "${VR_BATCH_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${VR_BATCH_DIR}"
                TIMEOUT 60
                RESULT_VARIABLE listed
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_errors)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${VR_BATCH_PROGRAM} did not list its tests (${listed}):\n${listing}\n${listing_errors}")
endif()

set(out "")
set(suites "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A parameter's value follows its name after "#".
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    list(APPEND suites "${key}")
    set(name_${key} "${suite}")
    set(tests_${key} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED key)
    # A disabled test never runs under a filter, so it never reports either.
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_" AND NOT name_${key} MATCHES "^DISABLED_")
      list(APPEND tests_${key} "${test}")
    endif()
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake")

function(emit name filter count skip)
  # Each test of a batch keeps the time it had alone.
  math(EXPR timeout "300 * ${count}")
  string(APPEND out "add_test([==[${name}]==] [==[${VR_BATCH_RUNNER}]==] [==[${VR_BATCH_PROGRAM}]==] [==[${filter}]==])\n")
  string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${VR_BATCH_DIR}]==] "
                    "LABELS [==[${VR_BATCH_LABELS}]==] TIMEOUT ${timeout}")
  vr_test_cost("${name}" cost)
  if(cost)
    string(APPEND out " COST ${cost}")
  endif()
  if(skip)
    # One test alone: its skip (no display) shows as a skip.
    string(APPEND out " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  string(APPEND out ")\n")
  set(out "${out}" PARENT_SCOPE)
endfunction()

# A suite of more tests than a batch holds runs in batches of its own
# (Suite#1, Suite#2, ...); a suite the cost table names, in batches of half
# that size, so that its long tests spread over the cores, and alone even
# when small, so that it starts first. Smaller suites share a batch, in list
# order, as many as fit; the batch is named by its suites joined with "+",
# so that a suite's name still picks it.
math(EXPR costly_size "(${VR_BATCH_SIZE} + 1) / 2")
set(pack_names "")
set(pack_tests "")
macro(flush_pack)
  if(pack_tests)
    list(LENGTH pack_tests pack_count)
    list(JOIN pack_names "+" pack_name)
    list(JOIN pack_tests ":" pack_filter)
    emit("${pack_name}" "${pack_filter}" ${pack_count} FALSE)
  endif()
  set(pack_names "")
  set(pack_tests "")
endmacro()

foreach(key IN LISTS suites)
  set(suite "${name_${key}}")
  set(pending "")
  foreach(test IN LISTS tests_${key})
    if("${suite}.${test}" MATCHES "OnScreen")
      emit("${suite}.${test}" "${suite}.${test}" 1 TRUE)
    else()
      list(APPEND pending "${suite}.${test}")
    endif()
  endforeach()
  list(LENGTH pending total)
  if(total EQUAL 0)
    continue()
  endif()
  set(costly FALSE)
  foreach(pair IN LISTS VR_TEST_COSTS)
    string(REGEX REPLACE "(#[0-9]+)?=.*$" "" named "${pair}")
    if(named STREQUAL suite)
      set(costly TRUE)
    endif()
  endforeach()
  if(costly)
    set(size ${costly_size})
  else()
    set(size ${VR_BATCH_SIZE})
  endif()
  if(total GREATER size OR costly)
    set(index 0)
    set(part 0)
    while(index LESS total)
      math(EXPR part "${part} + 1")
      set(filter "")
      set(count 0)
      while(index LESS total AND count LESS size)
        list(GET pending ${index} full)
        list(APPEND filter "${full}")
        math(EXPR index "${index} + 1")
        math(EXPR count "${count} + 1")
      endwhile()
      list(JOIN filter ":" filter)
      if(total GREATER size)
        set(name "${suite}#${part}")
      else()
        set(name "${suite}")
      endif()
      emit("${name}" "${filter}" ${count} FALSE)
    endwhile()
    continue()
  endif()
  list(LENGTH pack_tests packed)
  math(EXPR after "${packed} + ${total}")
  if(after GREATER VR_BATCH_SIZE)
    flush_pack()
  endif()
  list(APPEND pack_names "${suite}")
  list(APPEND pack_tests ${pending})
endforeach()
flush_pack()

file(WRITE "${VR_BATCH_OUT}" "${out}")
