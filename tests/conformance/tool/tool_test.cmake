# The vozarezaz tool from the outside: output, exit codes and messages.
# cmake -DTOOL=... -DFIXTURES=... -DSAMPLE=... -DVERSION=... -P tool_test.cmake

# run(NAME EXPECT_RC [INPUT file] ARGS... [THEN ARGS...]): runs the tool,
# checks its exit code, leaves stdout and stderr in NAME_out and NAME_err.
# With THEN, the output is piped into a second run of the tool, which must
# succeed, and EXPECT_RC is the first run's exit code.
function(run name expect_rc)
  cmake_parse_arguments(R "" "INPUT" "THEN" ${ARGN})
  set(input_option "")
  if(R_INPUT)
    set(input_option INPUT_FILE ${R_INPUT})
  endif()
  set(then_command "")
  set(expect_rcs ${expect_rc})
  if(R_THEN)
    set(then_command COMMAND ${TOOL} ${R_THEN})
    list(APPEND expect_rcs 0)
  endif()
  execute_process(COMMAND ${TOOL} ${R_UNPARSED_ARGUMENTS} ${then_command} ${input_option}
                  RESULTS_VARIABLE rcs OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rcs STREQUAL expect_rcs)
    message(FATAL_ERROR "${name}: exit codes ${rcs}, expected ${expect_rcs}\nstdout:\n${out}\nstderr:\n${err}")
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
# The message is followed by the line it points at and a caret under the column.
expect_match(broken "${broken_err}" "^[^\n]*broken\\.yaml:2:1: error: [^\n]+\n- item\n\\^\n$")

run(broken_stdin 1 events - INPUT ${FIXTURES}/broken.yaml)
expect_match(broken_stdin "${broken_stdin_err}" "^<stdin>:2:[0-9]+: error: ")

run(missing 1 events ${FIXTURES}/no-such-file.yaml)
expect_match(missing "${missing_err}" "no-such-file\\.yaml: ")

# Conversions. JSON output is pinned by fixtures; YAML output is checked by
# converting it on to JSON, which must give the same data.
file(READ ${FIXTURES}/block.json block_json)
file(READ ${FIXTURES}/block.compact.json block_compact_json)
file(READ ${FIXTURES}/stream.json stream_json)
# convert(NAME EXPECTED ARGS...): runs the tool and requires EXPECTED on stdout.
function(convert name expected)
  run(${name} 0 ${ARGN})
  if(NOT ${name}_out STREQUAL expected)
    message(FATAL_ERROR "${name}:\n${${name}_out}\nexpected:\n${expected}")
  endif()
endfunction()
convert(json "${block_json}" json ${FIXTURES}/block.yaml)
convert(json_compact "${block_compact_json}" json --compact ${FIXTURES}/block.yaml)
convert(json_stdin "${block_json}" json - INPUT ${FIXTURES}/block.yaml)
convert(json_stream "${stream_json}" json ${FIXTURES}/stream.yaml)
convert(yaml_to_json "${block_json}" yaml ${FIXTURES}/block.yaml THEN json -)
convert(yaml_stdin_to_json "${block_json}" yaml - INPUT ${FIXTURES}/block.yaml THEN json -)
convert(canonical_to_json "${block_json}" yaml --canonical ${FIXTURES}/block.yaml THEN json -)
convert(explicit_to_json "${block_json}" yaml --explicit-start ${FIXTURES}/block.yaml THEN json -)
convert(yaml_stream_to_json "${stream_json}" yaml ${FIXTURES}/stream.yaml THEN json -)

run(yaml 0 yaml ${FIXTURES}/block.yaml)
expect_match(yaml "${yaml_out}" "^[^-][^\n]*\n.*name: &n tool\n.*text: \\|\n  line one\n  line two\n")
run(explicit 0 yaml --explicit-start ${FIXTURES}/block.yaml)
expect_match(explicit "${explicit_out}" "^---\n")
run(canonical 0 yaml --canonical ${FIXTURES}/block.yaml)
expect_match(canonical "${canonical_out}" "^---\n.*\\{.*&a0 \"tool\".*\\*a0")
run(yaml_stream 0 yaml ${FIXTURES}/stream.yaml)
expect_match(yaml_stream "${yaml_stream_out}" "^---[ \n]plain text\n---\n")

# Wrapping: one line at the default width, several at a narrow one, the same data.
run(flow 0 yaml ${FIXTURES}/flow.yaml)
expect_match(flow "${flow_out}" "^\\[[^\n]*\\]\n$")
run(flow_narrow 0 yaml --width 20 ${FIXTURES}/flow.yaml)
expect_match(flow_narrow "${flow_narrow_out}" "^\\[[^\n]*,\n([^\n]*,\n)*[^\n]*\\]\n$")
run(flow_narrow_json 0 yaml --width 20 ${FIXTURES}/flow.yaml THEN json -)
run(flow_json 0 json ${FIXTURES}/flow.yaml)
if(NOT flow_narrow_json_out STREQUAL flow_json_out)
  message(FATAL_ERROR "wrapped flow sequence changed its data:\n${flow_narrow_json_out}")
endif()

# Aliases add 204 bytes to aliases.yaml's JSON: a budget of that many
# passes, one byte less fails and writes nothing, and 0 lifts the budget.
file(READ ${FIXTURES}/aliases.compact.json aliases_json)
convert(aliases "${aliases_json}" json --compact ${FIXTURES}/aliases.yaml)
convert(aliases_at_budget "${aliases_json}" json --compact --alias-budget 204 ${FIXTURES}/aliases.yaml)
convert(aliases_unlimited "${aliases_json}" json --compact --alias-budget 0 ${FIXTURES}/aliases.yaml)
run(aliases_refused 1 json --compact --alias-budget 203 ${FIXTURES}/aliases.yaml)
expect_match(aliases_refused "${aliases_refused_err}" "aliases\\.yaml: cannot write as JSON: alias expansion too large")
if(NOT aliases_refused_out STREQUAL "")
  message(FATAL_ERROR "a refused expansion wrote:\n${aliases_refused_out}")
endif()

# A stream without documents gives no text.
foreach(command yaml json)
  run(${command}_empty 0 ${command} ${FIXTURES}/empty.yaml)
  if(NOT ${command}_empty_out STREQUAL "")
    message(FATAL_ERROR "${command} of an empty stream wrote:\n${${command}_empty_out}")
  endif()
endforeach()

# A parse error writes nothing on stdout and its position on stderr.
foreach(command yaml json)
  run(${command}_broken 1 ${command} ${FIXTURES}/broken.yaml)
  expect_match(${command}_broken "${${command}_broken_err}" "^[^\n]*broken\\.yaml:2:1: error: [^\n]+\n- item\n\\^\n$")
  if(NOT ${command}_broken_out STREQUAL "")
    message(FATAL_ERROR "${command} of a broken file wrote:\n${${command}_broken_out}")
  endif()
  run(${command}_broken_stdin 1 ${command} - INPUT ${FIXTURES}/broken.yaml)
  expect_match(${command}_broken_stdin "${${command}_broken_stdin_err}" "^<stdin>:2:[0-9]+: error: ")
  run(${command}_missing 1 ${command} ${FIXTURES}/no-such-file.yaml)
  expect_match(${command}_missing "${${command}_missing_err}" "no-such-file\\.yaml: ")
endforeach()

# Wrong arguments: exit 2, the reason, then the command's usage.
set(bad_arguments
    "yaml --frob a.yaml|unknown option '--frob'"
    "yaml --width|--width needs a positive whole number"
    "yaml --width 0 a.yaml|--width needs a positive whole number"
    "yaml --width 12x a.yaml|--width needs a positive whole number"
    "yaml --width 99999999999 a.yaml|--width needs a positive whole number"
    "json --canonical a.yaml|unknown option '--canonical'"
    "json --alias-budget|--alias-budget needs a whole number of bytes"
    "json --alias-budget -1 a.yaml|--alias-budget needs a whole number of bytes"
    "json --alias-budget 64k a.yaml|--alias-budget needs a whole number of bytes"
    "json --alias-budget 99999999999999999999 a.yaml|--alias-budget needs a whole number of bytes")
foreach(case IN LISTS bad_arguments)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 arguments)
  list(GET case 1 reason)
  separate_arguments(arguments)
  list(GET arguments 0 command)
  run(bad_arguments 2 ${arguments})
  expect_match("${arguments}" "${bad_arguments_err}" "${reason}\nusage: vozarezaz ${command} ")
endforeach()

run(no_command 2)
expect_match(no_command "${no_command_err}" "usage: vozarezaz COMMAND")
run(unknown_command 2 frobnicate)
expect_match(unknown_command "${unknown_command_err}" "unknown command 'frobnicate'")
# Without FILE a command reads standard input; several files are read in turn.
run(no_file 0 events INPUT ${FIXTURES}/block.yaml)
if(NOT no_file_out STREQUAL block_expected)
  message(FATAL_ERROR "events of standard input without FILE:\n${no_file_out}")
endif()
run(two_files 1 events a.yaml b.yaml)
expect_match(two_files "${two_files_err}" "a\\.yaml: .*\nvozarezaz: b\\.yaml: ")

run(version 0 --version)
expect_match(version "${version_out}" "^vozarezaz ${VERSION}\n$")
run(help 0 --help)
expect_match(help "${help_out}" "\n  events .*\n  check .*\n  get .*\n  yaml .*\n  json ")
