# Checks of the repository itself, run as tests: generated resources match their
# generators. Each checker has a test on a small fixture that proves it can fail.
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

function(ps_check name)
  add_test(NAME ${name} COMMAND ${ARGN} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()

ps_check(checks.generated_resources ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_generated.py)
ps_check(checks.generated_resources_fixture
  ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/check_generated_test.py)
