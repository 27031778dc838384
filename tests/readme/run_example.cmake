# The README's example over a good and a broken configuration file.
# cmake -DPROGRAM=... -DFILES=... -P run_example.cmake

# check(FILE RC STDOUT STDERR): runs the program on FILE and requires exactly these.
function(check file expect_rc expect_out expect_err)
  execute_process(COMMAND ${PROGRAM} ${file} WORKING_DIRECTORY ${FILES}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL expect_rc OR NOT out STREQUAL expect_out OR NOT err STREQUAL expect_err)
    message(FATAL_ERROR "${file}: exit code ${rc} (expected ${expect_rc})\n"
                        "stdout:\n${out}\nexpected:\n${expect_out}\nstderr:\n${err}\nexpected:\n${expect_err}")
  endif()
endfunction()

check(config.yaml 0
      "port 8080, debug on\n{\"server\": {\"host\": \"example.org\", \"port\": 8080}, \"debug\": true}\n" "")
check(broken.yaml 1 "" "broken.yaml:3:1: error: content after the document's root node ended; expected '---' before another document at byte 21\n")
check(mistyped.yaml 1 "" "mistyped.yaml: server.port must be an integer and debug true or false\n")
check(missing.yaml 1 "" "missing.yaml: cannot read the file\n")
