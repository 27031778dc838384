# The vozarezaz tool from the outside: output, exit codes and messages.
# cmake -DTOOL=... -DFIXTURES=... -DSAMPLE=... -DVERSION=... -P tool_test.cmake

# run(NAME EXPECT_RC [INPUT file] ARGS...): runs the tool, checks its exit
# code, leaves stdout and stderr in NAME_out and NAME_err.
function(run name expect_rc)
  cmake_parse_arguments(R "" "INPUT" "" ${ARGN})
  set(input_option "")
  if(R_INPUT)
    set(input_option INPUT_FILE ${R_INPUT})
  endif()
  execute_process(COMMAND ${TOOL} ${R_UNPARSED_ARGUMENTS} ${input_option}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL expect_rc)
    message(FATAL_ERROR "${name}: exit code ${rc}, expected ${expect_rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

function(expect_match name text regex)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${name}: output does not match '${regex}':\n${text}")
  endif()
endfunction()

file(READ ${FIXTURES}/block.event block_expected)

run(file 0 events ${FIXTURES}/block.yaml)
if(NOT file_out STREQUAL block_expected)
  message(FATAL_ERROR "events of block.yaml:\n${file_out}\nexpected:\n${block_expected}")
endif()

run(stdin 0 events - INPUT ${FIXTURES}/block.yaml)
if(NOT stdin_out STREQUAL block_expected)
  message(FATAL_ERROR "events of block.yaml from standard input:\n${stdin_out}")
endif()

run(sample 0 events ${SAMPLE})
expect_match(sample "${sample_out}" "^\\+STR\n\\+DOC ---\n.*-DOC \\.\\.\\.\n-STR\n$")

# A parse error keeps the events delivered before it on stdout.
run(broken 1 events ${FIXTURES}/broken.yaml)
expect_match(broken "${broken_out}" "^\\+STR\n\\+DOC\n\\+MAP\n=VAL :key\n")
expect_match(broken "${broken_err}" "^[^\n]*broken\\.yaml:2:[0-9]+: error: [^\n]+\n$")

run(broken_stdin 1 events - INPUT ${FIXTURES}/broken.yaml)
expect_match(broken_stdin "${broken_stdin_err}" "^<stdin>:2:[0-9]+: error: ")

run(missing 1 events ${FIXTURES}/no-such-file.yaml)
expect_match(missing "${missing_err}" "no-such-file\\.yaml: ")

run(no_command 2)
expect_match(no_command "${no_command_err}" "usage: vozarezaz COMMAND")
run(unknown_command 2 frobnicate)
expect_match(unknown_command "${unknown_command_err}" "unknown command 'frobnicate'")
run(no_file 2 events)
expect_match(no_file "${no_file_err}" "usage: vozarezaz events FILE")
run(two_files 2 events a.yaml b.yaml)

run(version 0 --version)
expect_match(version "${version_out}" "^vozarezaz ${VERSION}\n$")
run(help 0 --help)
expect_match(help "${help_out}" "events FILE")
