# Tests that are scripts (Python or shell) run against the built programs.
#
#   tarvik_script_test(NAME name COMMAND command... LABELS label... TIMEOUT seconds
#                      [ENVIRONMENT VAR=value...] [FIXTURES_REQUIRED fixture...]
#                      [RESOURCE_LOCK resource...] [RUN_SERIAL] [COST cost])
#
# Every such test finds the scripts' shared library (tests/python, the tarvik_test package) on
# PYTHONPATH and an XDG_DATA_HOME of its own; the other properties are CTest's own, set only
# when given.
include_guard(GLOBAL)

function(tarvik_script_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "RUN_SERIAL" "NAME;TIMEOUT;COST"
                        "COMMAND;LABELS;ENVIRONMENT;FIXTURES_REQUIRED;RESOURCE_LOCK")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAME OR NOT arg_COMMAND OR NOT arg_LABELS
     OR NOT arg_TIMEOUT)
    message(FATAL_ERROR "tarvik_script_test(${arg_NAME}): NAME, COMMAND, LABELS and TIMEOUT "
                        "are needed; not understood: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set(library "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/python")
  cmake_path(NORMAL_PATH library)
  # The programs a test starts keep their history in a data folder of the test's own, never in
  # the user's.
  set(data_home "${CMAKE_CURRENT_BINARY_DIR}/data-home/${arg_NAME}")
  set(environment "PYTHONPATH=${library}" "XDG_DATA_HOME=${data_home}" ${arg_ENVIRONMENT})
  set_tests_properties(${arg_NAME} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
                       ENVIRONMENT "${environment}")
  foreach(list_property FIXTURES_REQUIRED RESOURCE_LOCK)
    if(arg_${list_property})
      set_tests_properties(${arg_NAME} PROPERTIES ${list_property} "${arg_${list_property}}")
    endif()
  endforeach()
  if(arg_RUN_SERIAL)
    set_tests_properties(${arg_NAME} PROPERTIES RUN_SERIAL ON)
  endif()
  if(arg_COST)
    set_tests_properties(${arg_NAME} PROPERTIES COST ${arg_COST})
  endif()
endfunction()
