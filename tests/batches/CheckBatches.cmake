# The batch runner's test: the fixture program's tests run in batches made as
# for every test program, each batch under ctest, and ctest's verdict and
# output are read. In: PROGRAM, RUNNER, LISTER, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(VR_BATCH_PROGRAM "${PROGRAM}")
set(VR_BATCH_RUNNER "${RUNNER}")
set(VR_BATCH_DIR "${WORK}")
set(VR_BATCH_LABELS batch_fixture)
set(VR_BATCH_SIZE 8)
set(VR_BATCH_OUT "${WORK}/batches.cmake")
include("${LISTER}")
file(WRITE "${WORK}/CTestTestfile.cmake" "include(batches.cmake)\n")
set(log "${WORK}/ran.log")
set(ENV{BATCH_FIXTURE_LOG} "${log}")

set(problems "")
# Runs one batch; its ctest verdict must be `verdict` and its output match
# each regular expression after it ("!" before one: must not match).
function(check batch verdict)
  string(REPLACE "+" "[+]" pattern "${batch}")
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${WORK}" --output-on-failure -R "^${pattern}$"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(found "")
  if(output MATCHES "Test +#[0-9]+: ${pattern} [.*]+ *([A-Za-z*]+)")
    set(found "${CMAKE_MATCH_1}")
  endif()
  set(mine "")
  if(NOT found STREQUAL verdict)
    string(APPEND mine "${batch}: ctest says '${found}', not '${verdict}'\n")
  endif()
  foreach(expected IN LISTS ARGN)
    if(expected MATCHES "^!(.*)$")
      if(output MATCHES "${CMAKE_MATCH_1}")
        string(APPEND mine "${batch}: the output shows '${CMAKE_MATCH_1}'\n")
      endif()
    elseif(NOT output MATCHES "${expected}")
      string(APPEND mine "${batch}: the output lacks '${expected}'\n")
    endif()
  endforeach()
  if(mine)
    string(APPEND mine "---- ${batch}'s ctest output:\n${output}----\n")
  endif()
  set(problems "${problems}${mine}" PARENT_SCOPE)
endfunction()

set(sent "did not report a result: the process")
# A test that ends the process with status 0 fails the batch, named; so
# does one whose helper run of the same test reported; the rest still run.
check(EndsEarly Failed
  "EndsEarly.ExitsWithStatusZero ${sent} exited with status 0 while it ran"
  "EndsEarly.QuickExitsWithStatusZero ${sent} exited with status 0 while it ran"
  "EndsEarly.RunsItselfThenExits ${sent} exited with status 0 while it ran"
  "\\[       OK \\] EndsEarly.Before" "\\[       OK \\] EndsEarly.After"
  "did not report: EndsEarly.ExitsWithStatusZero \\(the process exited with status 0\\), EndsEarly.QuickExitsWithStatusZero")
# A crash names its test and how the process ended (the sanitizer's report
# of a bad access ends it with status 1); the tests after it run and report,
# those of the next suite of its batch too.
check("Crashes+Children" Failed
  "Crashes.Aborts ${sent} was killed by signal 6 \\([^)]+\\) while it ran"
  "Crashes.Segfaults ${sent} (exited with status 1|was killed by signal 11 \\([^)]+\\)) while it ran"
  "\\[       OK \\] Crashes.Before" "\\[       OK \\] Crashes.Between" "\\[       OK \\] Crashes.After"
  "the tests after it run again in a new process: Crashes.Between, Crashes.Segfaults, Crashes.After, Children"
  "the tests after it run again in a new process: Crashes.After, Children"
  "\\[       OK \\] Children.ForkedChildExits")
# Death tests and forked children pass as before: above, beside the crashes.
# A plain failure reads as before, every test heard; an end in the next
# suite's set-up, before its first test, names every test of that suite as
# never run, once, and leaves the failure as it was.
check("Fails+EndsInSuiteSetUp" Failed "\\[  FAILED  \\] Fails.FailsAnExpectation" "\\[       OK \\] Fails.After"
  "failed: Fails.FailsAnExpectation"
  "the tests after it run again in a new process: EndsInSuiteSetUp.First, EndsInSuiteSetUp.Second"
  "no test ran: the process exited with status 0 before the first"
  "did not report: the end after Fails.After \\(the process exited with status 0\\), EndsInSuiteSetUp.First \\(never ran\\), EndsInSuiteSetUp.Second \\(never ran\\)")

# The tests the log names by `prefix` (a regular expression): `tests` of them
# ran, in `processes` processes.
function(expect_ran what prefix tests processes)
  file(STRINGS "${log}" ran REGEX "^${prefix}")
  list(LENGTH ran count)
  list(TRANSFORM ran REPLACE "^[^ ]+ " "")
  list(REMOVE_DUPLICATES ran)
  list(LENGTH ran seen)
  if(NOT count EQUAL tests OR NOT seen EQUAL processes)
    set(problems "${problems}${what}: ${count} of ${tests} tests ran, in ${seen} processes, not ${processes}\n"
        PARENT_SCOPE)
  endif()
endfunction()

# A passing batch runs its program once: eight tests, one process.
file(REMOVE "${log}")
check("Quiet#1" Passed)
check("Quiet#2" Passed)
expect_ran(Quiet "Quiet[.]" 10 2)

# Small suites share one: one process for both.
file(REMOVE "${log}")
check("Small+Smaller" Passed)
expect_ran(Small+Smaller "Small" 6 1)

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
