# The layer check run over a planted tree must fail and report exactly the
# planted faults, and nothing the tree does within the rules:
# cmake -DCHECK=<check_layers.cmake> -DPLANTED=<tree> -DEXPECTED=<faults> -P planted_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PLANTED} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE stdout)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${output}")
endif()
string(REGEX MATCHALL "layer order: [^\n]*" reported "${output}")
file(STRINGS ${EXPECTED} expected)
if(NOT reported STREQUAL expected)
  list(JOIN reported "\n" got)
  list(JOIN expected "\n" want)
  message(FATAL_ERROR "reported:\n${got}\nexpected:\n${want}")
endif()
