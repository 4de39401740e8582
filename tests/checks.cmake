# Checks of the repository itself, run as tests: generated resources match their
# generators, the C++ files are formatted, includes point only down the layers
# and rooms (tools/check_includes.py). Each checker has a test on a small
# fixture that proves it can fail. scripts/setup installs python3 and clang-format.
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)
find_program(PS_CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)

function(ps_check name)
  add_test(NAME ${name} COMMAND ${ARGN} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()

ps_check(checks.generated_resources ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_generated.py)
ps_check(checks.generated_resources_fixture
  ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/check_generated_test.py)

ps_check(checks.format ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_format.py
  --clang-format ${PS_CLANG_FORMAT})
ps_check(checks.format_fixture ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/check_format_test.py)
set_tests_properties(checks.format_fixture PROPERTIES ENVIRONMENT CLANG_FORMAT=${PS_CLANG_FORMAT})

ps_check(checks.includes ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_includes.py)
ps_check(checks.includes_fixture ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/check_includes_test.py)

# The analytics report (tools/analytics_report) on a small fixture log. The tool
# runs on Debian's python3 with python3-matplotlib, which scripts/setup installs.
ps_check(tools.analytics_report ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/analytics_report_test.py)
