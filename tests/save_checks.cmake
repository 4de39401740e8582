# The save file against the real game binary, short versions of scripts/kill_test:
# the game killed at random moments must leave a save that inspects ok and never
# goes back, and four copies playing on one data folder must never fail a save.
# The long runs (1,000 kills, many rounds) are run by hand: scripts/kill_test --help.
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

function(ps_save_check name)
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/kill_test ${ARGN}
    --binary $<TARGET_FILE:perfect-spot>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

ps_save_check(SaveChecks.KilledAtRandomMomentsTheSaveSurvives 20)
ps_save_check(SaveChecks.FourCopiesOnOneDataFolderNeverFailASave 2 --copies)
