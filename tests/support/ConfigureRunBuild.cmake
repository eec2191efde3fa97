# Configures the program's own build, as scripts/run.sh does, in an empty
# folder: a folder left from before would hide what a first build meets.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
                        -DVR_TESTS=OFF -DVR_BENCH=OFF -DCMAKE_CXX_FLAGS=-Wno-restrict
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program's own build does not configure (status ${status})")
endif()
file(REMOVE_RECURSE ${WORK})
