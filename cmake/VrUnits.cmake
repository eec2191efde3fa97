# One library per folder. Sources are globbed so that adding a unit needs no
# edit here; a folder without sources yet is an interface library. ONLY names
# the files of a library that shares its folder with another.
set(VR_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# In a batch of files compiled as one (VR_UNITY) a file's own types in an
# anonymous namespace look to the compiler as if a header declared them.
if(VR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VR_WARNINGS -Wno-subobject-linkage)
endif()
# Warnings stop the build only when asked (the test command asks); a
# packager's build with another compiler or optimisation level still builds.
if(VR_WERROR)
  list(APPEND VR_WARNINGS -Werror)
endif()
# GCC 12 reports a false -Wrestrict inside the standard library's string
# code at -O3 (fixed in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VR_WARNINGS -Wno-restrict)
endif()

function(vr_unit_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE;ONLY" ${ARGN})
  if(ARG_ONLY)
    list(TRANSFORM ARG_ONLY PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${VR_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
  # A file of the folder that no ONLY list names belongs to this library
  # (the include check's rule for new files).
  if(NOT ARG_ONLY)
    set_property(TARGET ${name} PROPERTY VR_WHOLE_FOLDER ON)
  endif()
  set_property(TARGET ${name} PROPERTY VR_FILES ${sources})
endfunction()

# One test program per test folder, every TEST a ctest case. Files named
# *_threads.cpp go into a second program labelled "threads", which the test
# command runs again in a ThreadSanitizer build; THREAD_LINKS, when given, is
# all that program links, so that build compiles only the units it needs, and
# THREAD_CORE gives it a core application, for a program that links no window
# library.
function(vr_test_folder name)
  cmake_parse_arguments(ARG "THREAD_CORE" "" "LINKS;THREAD_LINKS" ${ARGN})
  if(NOT ARG_THREAD_LINKS)
    set(ARG_THREAD_LINKS ${ARG_LINKS})
  endif()
  set(thread_main vr_testmain)
  if(ARG_THREAD_CORE)
    set(thread_main vr_testmain_core)
  endif()
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(threaded ${all})
  list(FILTER threaded INCLUDE REGEX "_threads\\.cpp$")
  set(plain ${all})
  list(FILTER plain EXCLUDE REGEX "_threads\\.cpp$")
  if(plain AND NOT VR_TSAN)
    vr_test_program(${name} "${name}" "${plain}" "${ARG_LINKS};vr_testmain")
  endif()
  if(threaded)
    vr_test_program(${name}_threads "threads" "${threaded}" "${ARG_THREAD_LINKS};${thread_main}")
  endif()
endfunction()

function(vr_test_program target labels sources links)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${VR_WARNINGS})
  target_link_libraries(${target} PRIVATE ${links} GTest::gtest GTest::gmock)
  # A test's own code is mostly the test framework's macros, which the
  # sanitizers' optimisation passes take long over: unoptimised it compiles in
  # two thirds of the time, and the code under test keeps its flags.
  if(VR_SANITIZE OR VR_TSAN)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # A test's own code keeps AddressSanitizer and the checks of its arithmetic,
  # shifts, bounds and casts. The checks at every pointer use and member
  # access (alignment, null, pointer overflow) have caught nothing in it and
  # took a fifth to two fifths of its compile time (a batch of the database
  # tests: 40 s of CPU without them, 60 s with them); a null met is still a
  # sanitizer's report of the access. A test file compiles its own copy of
  # each inline function and template of the program's headers that it
  # calls, and the link keeps the first copy it loads: the program's
  # libraries are loaded whole ahead of the test's files (see
  # vr_program_code_first), so that the copy kept is the program's wherever
  # the program's files compile one (tests/linkorder checks it). The few
  # files of a "threads" program keep every check: loaded whole, the
  # program's libraries would bring that program the window libraries it
  # must stand without.
  if(VR_SANITIZE AND NOT labels STREQUAL "threads")
    target_compile_options(${target} PRIVATE -fno-sanitize=alignment,null,pointer-overflow)
    set_property(GLOBAL APPEND PROPERTY VR_UNCHECKED_TEST_TARGETS ${target})
  endif()
  # A test program's files share most of their headers and the test
  # framework's templates: sixteen a batch compile in an eighth to a third less
  # time than eight. So a helper's name is unique across a test program's
  # files, as across a library's.
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE 16)
  vr_test_batches(${target} "${labels}")
  # The thread-sanitizer run builds only these (target "threads_tests").
  # They load only the shared libraries their code uses: a library of the
  # layer may link a toolkit module for a part the program never pulls in.
  if(labels STREQUAL "threads")
    set_property(GLOBAL APPEND PROPERTY VR_THREADS_TARGETS ${target})
    target_link_options(${target} PRIVATE LINKER:--as-needed)
  endif()
endfunction()

# A test that the program `target` loads none of the shared libraries named
# (as the loader finds them); for the thread test programs that must stand
# without the window, print, database or workbook libraries.
function(vr_test_links name target)
  if(TARGET ${target})
    list(JOIN ARGN ";" forbidden)
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DFORBIDDEN=${forbidden}"
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckLinks.cmake)
    string(REGEX REPLACE "_threads$" "" folder_program ${target})
    set_tests_properties(${name} PROPERTIES LABELS "${folder_program};threads")
  endif()
endfunction()

# The program's libraries that each test program compiled without the
# pointer-use checks links (VR_UNCHECKED_TEST_TARGETS), loaded whole ahead
# of its own files: of the copies of an inline function or template the
# link keeps the first, and so keeps the program's checked one. The members
# no test uses come along (a larger program, a slightly longer link), as
# do their static objects, which the program has too. Called once, after
# every folder, when each target's links are known.
function(vr_program_code_first)
  get_property(targets GLOBAL PROPERTY VR_UNCHECKED_TEST_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    vr_links_closure("${links}" closure)
    set(archives)
    foreach(lib IN LISTS closure)
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(type ${lib} TYPE)
      get_target_property(files ${lib} VR_FILES)
      if(type STREQUAL "STATIC_LIBRARY" AND files)
        list(APPEND archives "$<TARGET_FILE:${lib}>")
      endif()
    endforeach()
    if(archives)
      list(JOIN archives " " joined)
      target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${joined} -Wl,--no-whole-archive")
    endif()
  endforeach()
endfunction()
