# The tool on an endless input under a memory limit: it must give up with a
# message and exit code 1, not abort.
# cmake -DTOOL=... -P memory_limit_test.cmake
foreach(command json yaml events check "get .")
  execute_process(COMMAND sh -c "ulimit -v 262144 && exec \"$0\" ${command} /dev/zero" ${TOOL}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "1")
    message(FATAL_ERROR "${command} of /dev/zero: exit code ${rc}, expected 1\nstderr:\n${err}")
  endif()
  if(NOT err MATCHES "out of memory")
    message(FATAL_ERROR "${command} of /dev/zero: no message of the failure:\n${err}")
  endif()
endforeach()
