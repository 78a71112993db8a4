# Runs one script case through zinnor and compares what it did with what the
# case expects.
#
#   cmake -DZINNOR=path/to/zinnor -DCASE_DIR=case/folder -DWORK_DIR=scratch/folder -P run_case.cmake
#
# The case folder holds case.zs and expected.txt, and optionally
# expected_err.txt and expected_status.txt. The case's files are copied into
# WORK_DIR, where `zinnor case.zs` runs (so messages name "case.zs"). Standard
# output must equal expected.txt byte for byte; standard error must contain
# each line of expected_err.txt; the exit status must equal the number in
# expected_status.txt, or 0 without one. Plug-ins are found in the build's
# plug-in folder and its test plug-in folder only.

foreach(var ZINNOR CASE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake: ${var} is not set")
  endif()
endforeach()
foreach(required case.zs expected.txt)
  if(NOT EXISTS "${CASE_DIR}/${required}")
    message(FATAL_ERROR "${CASE_DIR}: the case has no ${required}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${CASE_DIR}/" DESTINATION "${WORK_DIR}")

get_filename_component(bin_dir "${ZINNOR}" DIRECTORY)
get_filename_component(test_plugin_dir "${bin_dir}/../test-plugins" ABSOLUTE)
set(ENV{ZINNOR_PLUGIN_PATH} "")

execute_process(
  COMMAND "${ZINNOR}" --plugin-path "${test_plugin_dir}" case.zs
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 120)
file(WRITE "${WORK_DIR}/actual.txt" "${out}")
file(WRITE "${WORK_DIR}/actual_err.txt" "${err}")

set(problems "")

# Standard output, exactly.
file(READ "${CASE_DIR}/expected.txt" expected)
if(NOT out STREQUAL expected)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND "${DIFF}" -u "${CASE_DIR}/expected.txt" "${WORK_DIR}/actual.txt"
                    OUTPUT_VARIABLE difference)
  else()
    set(difference "--- expected\n${expected}\n+++ actual\n${out}\n")
  endif()
  string(APPEND problems "standard output differs from expected.txt:\n${difference}\n")
endif()

# Standard error: each expected line somewhere in it. The lines are walked by
# hand, since a line may hold a ';' that a CMake list would split.
if(EXISTS "${CASE_DIR}/expected_err.txt")
  file(READ "${CASE_DIR}/expected_err.txt" wanted)
  while(NOT wanted STREQUAL "")
    string(FIND "${wanted}" "\n" nl)
    if(nl EQUAL -1)
      set(line "${wanted}")
      set(wanted "")
    else()
      string(SUBSTRING "${wanted}" 0 ${nl} line)
      math(EXPR rest "${nl} + 1")
      string(SUBSTRING "${wanted}" ${rest} -1 wanted)
    endif()
    if(line STREQUAL "")
      continue()
    endif()
    string(FIND "${err}" "${line}" at)
    if(at EQUAL -1)
      string(APPEND problems "standard error lacks the line: ${line}\n")
    endif()
  endwhile()
endif()

# The exit status.
set(expected_status 0)
if(EXISTS "${CASE_DIR}/expected_status.txt")
  file(READ "${CASE_DIR}/expected_status.txt" expected_status)
  string(STRIP "${expected_status}" expected_status)
endif()
if(NOT status STREQUAL expected_status)
  string(APPEND problems "exit status ${status}, expected ${expected_status}\n")
endif()

if(NOT problems STREQUAL "")
  # Plain messages keep their lines as they are; the fatal one only says which case.
  message("${problems}--- standard error was:\n${err}--- (actual output kept in ${WORK_DIR})")
  message(FATAL_ERROR "script case ${CASE_DIR} failed")
endif()
